#include "workspace/help_commands.h"

#include "platform/help_file.h"
#include "workspace/about_box.h"
#include "workspace/error_box.h"
#include "workspace/main_form.h"

namespace pictavo {

void THelpCommands::Register(TCommandTable& table) {
  table[TCommand::Help] = [this] { ShowTopic("Welcome"); };
  table[TCommand::Support] = [this] { ShowTopic("Support"); };
  table[TCommand::Website] = [this] { VisitWebsite(&form_); };
  table[TCommand::About] = [this] {
    TfrmAboutBox box(&form_);
    box.exec();
  };
}

void THelpCommands::ShowTopic(const char* topic) {
  if (HelpFilePath().isEmpty()) {
    ShowErrorBox(&form_, "The help file pictavo.html was not found beside the program.");
    return;
  }
  if (!ShowHelpTopic(topic)) ShowErrorBox(&form_, "No web browser could be started to show the help.");
}

}  // namespace pictavo
