// The registration wrapper of tools.
#include "hlv_tool_plugin.h"

// A null data refuses the registration at once. With any other data, the object belongs to the
// registration after the call, or it has been deleted here, so the caller must not use data
// afterwards either way.
bool RegisterToolPlugin(int32 id, const String* name, int32 info, BaseBitmap* icon, const String* help,
                        ToolData* data)
{
  if (data == nullptr) return false;
  // Value-initialising the record zeroes the reserved words and any head fields that are not set
  // below.
  ToolPluginRecord record{};
  record.head.info = info;
  record.head.free = HlvDeleteObject<ToolData>;
  // The object travels in the user word, and each forwarder receives it back as its void* user
  // argument.
  record.head.user = reinterpret_cast<intptr_t>(data);
  record.help = help;
  record.icon = icon;
  record.InitTool = HlvForward<&ToolData::InitTool>::Call;
  record.FreeTool = HlvForward<&ToolData::FreeTool>::Call;
  record.MouseInput = HlvForward<&ToolData::MouseInput>::Call;
  record.GetState = HlvForward<&ToolData::GetState>::Call;
  record.KeyboardInput = HlvForward<&ToolData::KeyboardInput>::Call;
  record.Draw = HlvForward<&ToolData::Draw>::Call;
  record.AllocSubDialog = HlvForward<&ToolData::AllocSubDialog>::Call;
  record.FreeSubDialog = HlvForward<&ToolData::FreeSubDialog>::Call;
  record.DrawObject = HlvForward<&ToolData::DrawObject>::Call;
  record.Release = HlvForward<&ToolData::Release>::Call;
  record.DisplayControl = HlvForward<&ToolData::DisplayControl>::Call;
  record.Deactivate = HlvForward<&ToolData::Deactivate>::Call;
  if (RegisterPluginRecord(PLUGINTYPE_TOOL, id, name, &record, int32(sizeof(record)))) return true;
  // After a refusal nothing owns the object, so it is deleted here before false is returned.
  delete data;
  return false;
}
