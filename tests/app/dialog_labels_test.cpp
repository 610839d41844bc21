// Every label of every dialog template of the program fits its box, on a plain
// screen and on a desktop scaled to 150 %.
#include <gtest/gtest.h>

#include "app/about_dialog.h"
#include "app/adjusters.h"
#include "app/catalogue_editor.h"
#include "app/city_dialogs.h"
#include "app/display_dialogs.h"
#include "app/event_sizes_dialog.h"
#include "app/prompt_dialogs.h"
#include "app/region_dialogs.h"
#include "app/string_edit_dialog.h"
#include "tests/support/dialog_fit.h"

namespace ui = platform::ui;

namespace {

TEST(DialogLabels, EveryTemplatesLabelsFitAtBothSizes) {
    RegisterAboutTemplate();
    RegisterAdjusterTemplates();
    RegisterEditorTemplates();
    RegisterCityDialogTemplates();
    RegisterDisplayDialogTemplates();
    RegisterEventSizesTemplate();
    RegisterPromptTemplates();
    RegisterRegionDialogTemplates();
    RegisterStringEditTemplate();
    const std::vector<int> ids = ui::DialogTemplateIds();
    EXPECT_GE(ids.size(), 18u) << "every template of the program is registered";
    for (int dpi : {96, 144})
        for (int id : ids)
            for (const std::string& label : testsupport::CutLabels(*ui::FindDialogTemplate(id), dpi))
                ADD_FAILURE() << dpi << " dpi: template " << label;
}

}  // namespace
