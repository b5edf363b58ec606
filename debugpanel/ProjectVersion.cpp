/*
 * Fills one label when the component starts: a "Build:" heading and, after a line break, the
 * version string that the platform reports. The text is not refreshed later.
 */
#include "debugpanel/ProjectVersion.h"

#include <string>

#include "platform/core/ComponentType.h"
#include "platform/core/SystemInfo.h"

namespace DebugPanel {

CD_REGISTER_COMPONENT_AS(ProjectVersion, DebugPanel_ProjectVersion, "ProjectVersion")

void ProjectVersion::Describe(cd::TypeBuilder<ProjectVersion>& t) { t.Field("_version", &ProjectVersion::_version); }

void ProjectVersion::Start() { _version->setText(std::string("Build:\n") + cd::SystemInfo::Version()); }

}  // namespace DebugPanel
