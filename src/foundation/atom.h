// Atom: the root of the node class tree. Every scene element answers a type id and an instance test,
// reads and writes itself through HyperFile, copies, receives messages and gives generic parameter
// access through the virtual operations below, which element classes override.
#pragma once

#include "foundation/ge_types.h"

class AliasTable;
class BaseContainer;
class ContainerData;
class Description;
class HyperFile;
class ParameterId;

// Type ids of the node base classes.
enum : int32
{
  NODE_TYPE_ATOM = 0,
  NODE_TYPE_LISTHEAD = 110063,
  NODE_TYPE_PLUGINLAYER = 110064,
  NODE_TYPE_BASELIST2D = 110050,
  NODE_TYPE_BASELIST4D = 110051,
  NODE_TYPE_DOCUMENT = 110059,
};

// The file error set when an element read from a file cannot be allocated (the file layer's code).
constexpr int32 ELEMENT_ERROR_MEMORY = -7;

// Copy flags understood by the node classes.
enum : int32
{
  COPY_NO_TRANSLATION = 1, // the caller drives the alias translation (or wants none); for named
                           // elements also: the marker goes along and the copy takes over the identity
  COPY_NO_CHILDREN = 4,
  COPY_NO_TRACKS = 8,
  COPY_KEEP_BITS = 0x10,
  COPY_LIST_SKIP = 0x80,       // a list head copies nothing
  COPY_NO_ALIAS = 0x100,       // the alias identity is neither taken over nor recorded
  COPY_NO_PLUGIN_DATA = 0x200, // the plug-in items stay as the destination has them
};

class Atom
{
public:
  Atom() = default;
  Atom(const Atom&) = delete;
  Atom& operator=(const Atom&) = delete;
  virtual ~Atom() = default;

  virtual bool IsInstanceOf(int32 type) const { return type == NODE_TYPE_ATOM; }
  // One chunk found inside this element's chunk; true when taken.
  virtual bool ReadChunk(HyperFile* file, int32 id, int32 level) { return Read(file, id, level); }
  virtual bool Write(HyperFile* file);
  virtual bool Read(HyperFile* file, int32 id, int32 level);

  // Copies this element's data into the destination. With a translator, or with COPY_NO_TRANSLATION,
  // the class's copy runs as it is; otherwise a fresh alias table is opened around it, so that links
  // inside the copied data that point at copied elements end up on the copies.
  bool CopyTo(Atom* destination, int32 flags, AliasTable* translator);
  // A new element of the same class holding a copy of this one; null when the class cannot be cloned
  // or memory runs out.
  virtual Atom* GetClone(int32 flags, AliasTable* translator);

  virtual bool Message(int32 id, void* data);
  // A message walked along the tree; for an Atom only the node itself.
  virtual bool MultiMessage(int32 /*mode*/, int32 id, void* data) { return Message(id, data); }

  virtual int32 GetType() const { return NODE_TYPE_ATOM; }
  // The id written in element chunks.
  virtual int32 GetDiskType() const { return GetType(); }
  virtual int32 GetSecondDiskType() const { return GetType(); }

  // The element chunk: a chunk of the disk type (level 0) holding what Write writes.
  virtual bool WriteObject(HyperFile* file);
  // The element chunk read back: with readHeader its chunk start is taken first; then ReadElements.
  virtual bool ReadObject(HyperFile* file, bool readHeader);
  // Reads the sub-chunks of the current chunk up to its end, offering each to ReadChunk; a chunk that
  // no class takes is skipped whole. Data that ends before the chunk end is an error (-104).
  bool ReadElements(HyperFile* file);

  virtual bool GetDescription(Description* description, int32 flags)
  {
    (void)description;
    return (flags & 2) != 0;
  }
  virtual bool GetParameter(const ParameterId& id, ContainerData& value, int32 flags);
  virtual bool SetParameter(const ParameterId& id, const ContainerData& value, int32 flags);
  virtual BaseContainer* GetDataInstance() { return nullptr; }
  // A value with an animation override: the override and its weight (0 removes the override).
  virtual bool SetAnimatedParameter(const ParameterId& id, const ContainerData& value,
                                    const ContainerData& override, Real weight, int32 flags);
  virtual bool GetAnimatedParameter(const ParameterId& id, ContainerData& value, ContainerData& override,
                                    Real& weight, int32 flags);
  // Whether the parameter can be edited now; the further argument is the caller's (a description
  // container for the plug-in callbacks).
  virtual bool GetParameterEnabling(const ParameterId& id, const ContainerData& value, int32 flags,
                                    const void* further);

protected:
  // The class's own copy, behind the front CopyTo. The base copies nothing and succeeds.
  virtual bool CopyData(Atom* destination, int32 flags, AliasTable* translator);
};
