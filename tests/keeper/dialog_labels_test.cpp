// The keeper's Controls dialog: every label fits its box at both sizes (as
// tests/app/dialog_labels_test.cpp checks the application's templates).
#include <gtest/gtest.h>

#include "keeper/control_dialog.h"
#include "tests/support/dialog_fit.h"

namespace {

TEST(DialogLabels, EveryLabelFitsAtBothSizes) {
    RegisterControlDialogTemplate();
    const platform::ui::DialogTemplate* t = platform::ui::FindDialogTemplate(kControlDialogTemplate);
    ASSERT_NE(t, nullptr);
    for (int dpi : {96, 144})
        for (const std::string& label : testsupport::CutLabels(*t, dpi)) ADD_FAILURE() << dpi << " dpi: template " << label;
}

}  // namespace
