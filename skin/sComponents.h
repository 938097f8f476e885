// The skin library's component classes, made known by class name so that
// window descriptions can name them.
#pragma once

namespace tarnlok {

// Registers every component class of the skin library (TsButton, TsEdit,
// TsSkinManager, ...). The program calls it once at start-up; calling it
// again changes nothing.
void RegisterSkinComponents();

}  // namespace tarnlok
