// The update progress window: every label fits its box at both sizes (as
// tests/app/dialog_labels_test.cpp checks the application's templates).
#include <gtest/gtest.h>

#include "net/update_window.h"
#include "tests/support/dialog_fit.h"

namespace {

TEST(DialogLabels, EveryLabelFitsAtBothSizes) {
    RegisterUpdateWindowTemplate();
    const platform::ui::DialogTemplate* t = platform::ui::FindDialogTemplate(kUpdateWindowTemplate);
    ASSERT_NE(t, nullptr);
    for (int dpi : {96, 144})
        for (const std::string& label : testsupport::CutLabels(*t, dpi)) ADD_FAILURE() << dpi << " dpi: template " << label;
}

}  // namespace
