// The dialog base: its gadget store, commands, focus and the close attempt.
#include "gui/windows/ge_dialog.h"

GeDialog::GeDialog() = default;
GeDialog::~GeDialog() = default;

bool GeDialog::IsInstanceOf(int32 kind) const
{
  return kind == WINDOWKIND_WINDOW || kind == WINDOWKIND_DIALOG;
}

// The base answers 1 for every gadget, and HandleCommand discards what Command returns.
int32 GeDialog::Command(int32) { return 1; }

void GeDialog::CloseStep(int32) {}

void GeDialog::HandleCommand(int32 gadget)
{
  Command(gadget);
  // Command sees the OK and Cancel gadgets before the close attempt starts, so a dialog's own
  // handling of them runs first.
  if (gadget == DIALOG_OK || gadget == DIALOG_CANCEL) Close(gadget);
}

bool GeDialog::Close(int32 result)
{
  // The state is set before CloseStep runs, so the close step can read the result with GetState.
  // This also clears an earlier DIALOG_STATE_REFUSED, so the validated reads inside the close step
  // start over; those reads then overwrite the state.
  state_ = result;
  CloseStep(result);
  // The base closes whether or not the close step refused a value.
  open_ = false;
  return true;
}

void GeDialog::Activate(int32 gadget) { focus_ = gadget; }

const GeDialog::Gadget* GeDialog::FindGadget(int32 gadget) const
{
  for (const Gadget& g : gadgets_)
    if (g.id == gadget) return &g;
  return nullptr;
}

// The pointer returned points into gadgets_, and a push_back can move the vector's elements, so
// callers use it at once and never keep it.
GeDialog::Gadget* GeDialog::MakeGadget(int32 gadget)
{
  for (Gadget& g : gadgets_)
    if (g.id == gadget) return &g;
  Gadget made;
  made.id = gadget;
  gadgets_.push_back(made);
  return &gadgets_.back();
}

bool GeDialog::GetGadgetBool(int32 gadget, bool* value) const
{
  const Gadget* g = FindGadget(gadget);
  *value = g != nullptr && g->boolValue;
  return true;
}

bool GeDialog::SetGadgetBool(int32 gadget, bool value)
{
  MakeGadget(gadget)->boolValue = value;
  return true;
}

bool GeDialog::GetGadgetLong(int32 gadget, int32* value) const
{
  const Gadget* g = FindGadget(gadget);
  *value = g != nullptr ? g->longValue : 0;
  return true;
}

bool GeDialog::SetGadgetLong(int32 gadget, int32 value)
{
  MakeGadget(gadget)->longValue = value;
  return true;
}

bool GeDialog::GetGadgetText(int32 gadget, String* text) const
{
  const Gadget* g = FindGadget(gadget);
  *text = g != nullptr ? g->text : String();
  return true;
}

bool GeDialog::SetGadgetText(int32 gadget, const String& text)
{
  MakeGadget(gadget)->text = text;
  return true;
}
