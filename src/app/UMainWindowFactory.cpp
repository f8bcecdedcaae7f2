#include "app/UStartup.h"
#include "app/UfrmExplorer.h"
#include "core/ToolsUtils.h"

QWidget* CreateMainWindow(TAppDM& dm) {
  auto* window = new TfrmExplorer(dm);
  window->setAttribute(Qt::WA_DeleteOnClose);
  // Beside the user's other remembered choices.
  window->LayoutFile = JoinPath({ProgramFolder(), "user.cfg"});
  return window;
}
