// The end of the registrations that plug-ins and the program's own type modules make through the
// plug-in interface: video post effects, materials and shaders, graph nodes, image loaders and savers,
// custom GUI types, custom and resource data types and their node-graph records.
#pragma once

// Deletes them all (the shut-down, after the modules have ended, and tests).
void FreeTypeRegistrations();
