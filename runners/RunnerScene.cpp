/*
 * Holds the single definition of the static reference that runners share.
 */
#include "runners/RunnerScene.h"

cd::InstanceRef<RunnerScene> RunnerScene::Instance;
