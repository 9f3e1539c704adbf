// Fixed-width base types of the plug-in interface: the widths that every record and table of the
// interface is laid out in. The same names as the program's own base types, so that the host and a
// plug-in read one header alike.
#pragma once

#include <cstddef>
#include <cstdint>

using int8 = std::int8_t;
using uint8 = std::uint8_t;
using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;
using Real = float;
using LReal = double;

// The host's own classes: a plug-in holds them by pointer only and reaches them through the tables.
class String;
class Filename;
class BaseContainer;
class BaseBitmap;
class BaseDocument;
class HyperFile;
class PluginEntry;
class RegistryEntry;
