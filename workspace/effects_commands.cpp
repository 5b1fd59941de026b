#include "workspace/effects_commands.h"

#include "processing/effects_dialog.h"
#include "workspace/child_view.h"
#include "workspace/main_form.h"

namespace pictavo {

namespace {

// The dialog records the undo copy itself when OK changes the image, so a cancelled
// dialog leaves the previous undo step in place. Its texts are English like the rest of
// the program's.
std::function<void()> OpenEffects(TMainForm& form, std::uint16_t pages) {
  return [&form, pages] {
    TfrmChildView* doc = form.ActiveDocument();
    if (!doc) return;
    TImageProc& proc = doc->View()->Proc();
    proc.UiLanguage = ulEnglish;
    proc.ShowEffectsDialog(pages);
  };
}

}  // namespace

void RegisterEffectsCommands(TMainForm& form, TCommandTable& table) {
  table[TCommand::Effects] = OpenEffects(form, kEffectsPages);
  table[TCommand::ColorAdjust] = OpenEffects(form, kColorAdjustPages);
}

}  // namespace pictavo
