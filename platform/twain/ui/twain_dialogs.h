#pragma once
// The manager's two windows: the source chooser (MSG_USERSELECT) and a source's own
// dialog (resolution, mode and scan area) shown when an application enables it with its
// user interface. Installing them makes the manager use them.
namespace pictavo::twain {

void InstallTwainDialogs();

}  // namespace pictavo::twain
