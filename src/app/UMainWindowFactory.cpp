/*
 * Creates the self-deleting explorer main window and keeps its layout in the user's configuration
 * file.
 */
#include "app/UStartup.h"
#include "app/UfrmExplorer.h"
#include "core/ToolsUtils.h"
#include "core/UUserFiles.h"

QWidget* CreateMainWindow(TAppDM& dm) {
  auto* window = new TfrmExplorer(dm);
  window->setAttribute(Qt::WA_DeleteOnClose);
  // Beside the user's other remembered choices.
  window->LayoutFile = UserFilePath("user.cfg");
  return window;
}
