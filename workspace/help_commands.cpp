/*
 * Registers the Help menu's commands. Help and Support open named topics through the platform's
 * help file, and About runs the about box modally. If the help file cannot be found, an error box
 * says so. If it exists but cannot be shown, a warning gives its path and offers to copy it.
 */
#include "workspace/help_commands.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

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
  // An empty path means the help file was not found, so no browser is tried.
  if (HelpFilePath().isEmpty()) {
    ShowErrorBox(&form_, "The help file pictavo.html was not found beside the program.");
    return;
  }
  // Only a failed launch leads to the warning box.
  if (!ShowHelpTopic(topic)) OfferHelpPath();
}

// Without a browser the help is still a file the user can open another way.
void THelpCommands::OfferHelpPath() {
  const QString path = QDir::toNativeSeparators(HelpFilePath());
  QMessageBox box(QMessageBox::Warning, "Vantir Pictavo",
                  QString("No web browser could be started to show the help.\n\nThe help is the file\n%1").arg(path),
                  QMessageBox::Ok, &form_);
  // An extra button beside OK; clickedButton tells which one closed the box.
  QPushButton* copy = box.addButton("Copy Path", QMessageBox::ActionRole);
  box.exec();
  // The path copied is the one shown, with native separators.
  if (box.clickedButton() == copy) QGuiApplication::clipboard()->setText(path);
}

}  // namespace pictavo
