/*
 * Registers the marker components with the engine; their Describe functions are empty because the
 * types have no fields or methods to expose.
 */
#include "gamestate/Markers.h"

#include "platform/core/ComponentType.h"

CD_REGISTER_COMPONENT(Bend)
CD_REGISTER_COMPONENT(Threshold)
CD_REGISTER_COMPONENT(FinishMesh)
CD_REGISTER_COMPONENT(EndGame)

void Bend::Describe(cd::TypeBuilder<Bend>&) {}
void Threshold::Describe(cd::TypeBuilder<Threshold>&) {}
void FinishMesh::Describe(cd::TypeBuilder<FinishMesh>&) {}
void EndGame::Describe(cd::TypeBuilder<EndGame>&) {}
