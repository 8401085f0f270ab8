// Services of the rest of the controller that the tiling dispatch calls. Until the agent
// launcher and the panels join the controller they do nothing; this desktop has no settings
// pane for Input Monitoring, so its button stays inert.
#include "app/AppModel.h"

namespace qb {

void AppModel::launchAgent() {}

void AppModel::show(const std::string&) {}

void AppModel::openInputMonitoringSettings() {}

}  // namespace qb

namespace qb {

void AppModel::syncLoginItem() {}

void AppModel::reconcileMissingApps() {}

void AppModel::refreshStaleWebHosts() {}

void AppModel::startUpdater() {}

}  // namespace qb
