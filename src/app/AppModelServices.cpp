// Services of the rest of the controller that the tiling dispatch calls. Until the agent
// launcher joins the controller it does nothing.
#include "app/AppModel.h"

namespace qb {

void AppModel::launchAgent() {}

}  // namespace qb
