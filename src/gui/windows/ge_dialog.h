// GeDialog: the base of the program's dialogs. A derived dialog names its resource, fills its gadgets
// when they exist, answers commands, and reads its values back in its close step. Values move
// between gadgets and containers or variables through the transfer operations below: check boxes
// and number fields directly, and reals, lengths, angles, percentages, vectors, times, file names
// and element names as text in the world's units.
//
// A dialog refuses to close while a typed value is invalid: a validated read that fails shows its
// message once, puts the focus on the gadget and sets the state word to DIALOG_STATE_REFUSED, after
// which every further validated read fails at once without touching the gadgets.
//
// Until a dialog has a window of the GUI, the base keeps the values of its gadgets itself (a gadget
// exists from the first value written to it), so that dialogs work, and are tested, without a display.
#pragma once

#include <vector>

#include "foundation/base_time.h"
#include "foundation/ge_string.h"
#include "foundation/ge_types.h"
#include "gui/windows/emu_window.h"

class BaseContainer;
class BaseList2D;
class BaseObject;
class Filename;
struct Vector;

// Results of a close attempt, and the gadgets that request them.
enum : int32
{
  DIALOG_OK = 1,
  DIALOG_CANCEL = 2,
};

// The state word after a refused value.
constexpr int32 DIALOG_STATE_REFUSED = 9999;

class GeDialog : public EmuWindow
{
public:
  GeDialog();
  ~GeDialog() override;

  // Kinds 0 (window) and 1 (dialog), for every dialog that does not answer otherwise.
  bool IsInstanceOf(int32 kind) const override;

  // What a derived dialog overrides, in the order they are used: the dialog resource its gadgets are
  // built from, filling the gadgets once they exist, a used gadget, and the reading of the values
  // when a close with the result (DIALOG_OK, DIALOG_CANCEL) is attempted.
  virtual int32 GetResourceId() const { return 0; }
  virtual bool InitValues() { return true; }
  virtual int32 Command(int32 gadget);
  virtual void CloseStep(int32 result);

  // A gadget was used: the dialog's Command sees it, then gadget 1 attempts a close that confirms
  // and gadget 2 one that cancels.
  void HandleCommand(int32 gadget);
  // A close attempt: the state takes the result and the close step runs. The base dialog then
  // closes; the modal dialog stays open on a refused value. True when the dialog closed.
  virtual bool Close(int32 result);
  bool IsOpen() const { return open_; }

  // The id of the gadget last read successfully, DIALOG_STATE_REFUSED after a refusal, or the result
  // of the close being attempted.
  int32 GetState() const { return state_; }
  void SetState(int32 state) { state_ = state; }
  bool IsRefused() const { return state_ == DIALOG_STATE_REFUSED; }

  // Moves the focus to the gadget.
  virtual void Activate(int32 gadget);
  int32 GetFocus() const { return focus_; }

  // Setting gadgets: a value is written only when it differs from what the gadget shows.
  bool SetBool(int32 gadget, bool value);
  bool SetLong(int32 gadget, int32 value);
  bool SetString(int32 gadget, const String& text);
  bool SetLongText(int32 gadget, int32 value);
  // Three decimals at most, trailing zeros removed.
  bool SetRealText(int32 gadget, Real value);
  // With the suffix of the world's length unit.
  bool SetLengthText(int32 gadget, Real value);
  // Radians shown in degrees; with the degree sign while the world shows units.
  bool SetDegreeText(int32 gadget, Real radians);
  // A fraction shown in percent; with the percent sign while the world shows units.
  bool SetPercentText(int32 gadget, Real fraction);
  bool SetVectorText(int32 x, int32 y, int32 z, const Vector& value);
  bool SetLengthVectorText(int32 x, int32 y, int32 z, const Vector& value);
  bool SetDegreeVectorText(int32 x, int32 y, int32 z, const Vector& value);
  bool SetPercentVectorText(int32 x, int32 y, int32 z, const Vector& value);
  bool SetFilename(int32 gadget, const Filename& name);
  // The time with its unit at the active document's frame rate; nothing without an active document.
  bool SetTimeText(int32 gadget, const BaseTime& time);
  // The name of the active document's object that best matches the name, or an empty text when the
  // name is empty or nothing matches; answers that object.
  BaseObject* SetObjectName(int32 gadget, const String& name);

  // The same, with the value read from the container's entry first.
  bool SetBoolFromContainer(int32 gadget, const BaseContainer& container, int32 id);
  bool SetLongFromContainer(int32 gadget, const BaseContainer& container, int32 id);
  bool SetLongTextFromContainer(int32 gadget, const BaseContainer& container, int32 id);
  bool SetRealTextFromContainer(int32 gadget, const BaseContainer& container, int32 id);
  bool SetLengthTextFromContainer(int32 gadget, const BaseContainer& container, int32 id);
  bool SetDegreeTextFromContainer(int32 gadget, const BaseContainer& container, int32 id);
  bool SetPercentTextFromContainer(int32 gadget, const BaseContainer& container, int32 id);
  bool SetVectorTextFromContainer(int32 x, int32 y, int32 z, const BaseContainer& container, int32 id);
  bool SetLengthVectorTextFromContainer(int32 x, int32 y, int32 z, const BaseContainer& container, int32 id);
  bool SetDegreeVectorTextFromContainer(int32 x, int32 y, int32 z, const BaseContainer& container, int32 id);
  bool SetPercentVectorTextFromContainer(int32 x, int32 y, int32 z, const BaseContainer& container, int32 id);

  // Reading gadgets without validation. The texts are read in the world's length unit; a text that
  // does not evaluate answers false with the value 0.
  bool GetBool(int32 gadget, bool* value) const;
  bool GetLong(int32 gadget, int32* value) const;
  bool GetString(int32 gadget, String* text) const;
  // The text as a file name, trailing separators and blanks removed.
  bool GetFilenameOf(int32 gadget, Filename* name) const;
  // strip: the unit signs are blanked first.
  bool GetReal(int32 gadget, Real* value, bool strip) const;
  bool GetDegree(int32 gadget, Real* radians) const;
  bool GetPercent(int32 gadget, Real* fraction) const;
  // The real truncated toward zero, limited to the range of a LONG.
  bool GetLongText(int32 gadget, int32* value) const;
  // At the active document's frame rate; false without an active document.
  bool GetTimeText(int32 gadget, BaseTime* time) const;
  bool GetBoolIntoContainer(int32 gadget, BaseContainer* container, int32 id) const;
  bool GetLongIntoContainer(int32 gadget, BaseContainer* container, int32 id) const;

  // Validated reads: mode and bounds as CheckRange takes them. Each fails at once while the state is
  // refused; on success it stores the value and the state becomes the gadget's id; on failure it shows
  // the range message, focuses the gadget and refuses.
  bool GetLongRange(int32 gadget, int32* value, int32 mode, LReal min, LReal max);
  // The value as typed, without stripping unit signs; messages write the bounds as reals or numbers.
  bool GetRealRange(int32 gadget, Real* value, int32 mode, Real min, Real max);
  bool GetNumberRange(int32 gadget, Real* value, int32 mode, Real min, Real max);
  // Bounds in degrees; the value stored in radians.
  bool GetDegreeRange(int32 gadget, Real* radians, int32 mode, Real min, Real max);
  // Bounds in percent; the value stored as a fraction.
  bool GetPercentRange(int32 gadget, Real* fraction, int32 mode, Real min, Real max);
  // Value and bounds compared in seconds.
  bool GetTime(int32 gadget, BaseTime* time, int32 mode, const BaseTime& min, const BaseTime& max);
  // A text or file name that is not empty.
  bool GetFilename(int32 gadget, String* text);
  bool GetFilenameValidated(int32 gadget, Filename* name);
  // The name, always read into *name first, must name an element of the active document (the best
  // match); the focus goes to focusGadget on failure, and success leaves the state as it is. Without
  // an active document they refuse without a message. The flagged form also wants an object that
  // makes splines.
  bool GetObjectNameValidated(int32 gadget, int32 focusGadget, String* name);
  bool GetFlaggedObjectNameValidated(int32 gadget, int32 focusGadget, String* name);
  bool GetMarkerNameValidated(int32 gadget, int32 focusGadget, String* name);

  // Three gadgets read x, y, z in order, stopping at the first failure.
  bool GetRealRange(int32 x, int32 y, int32 z, Vector* value, int32 mode, Real min, Real max);
  bool GetNumberRange(int32 x, int32 y, int32 z, Vector* value, int32 mode, Real min, Real max);
  bool GetDegreeRange(int32 x, int32 y, int32 z, Vector* value, int32 mode, Real min, Real max);
  bool GetPercentRange(int32 x, int32 y, int32 z, Vector* value, int32 mode, Real min, Real max);

  // The validated reads into a container entry, stored only on success (a vector only when all three
  // components were read).
  bool GetLongRangeIntoContainer(int32 gadget, BaseContainer* container, int32 id, int32 mode, LReal min,
                                 LReal max);
  bool GetRealRangeIntoContainer(int32 gadget, BaseContainer* container, int32 id, int32 mode, Real min,
                                 Real max);
  bool GetDegreeRangeIntoContainer(int32 gadget, BaseContainer* container, int32 id, int32 mode, Real min,
                                   Real max);
  bool GetPercentRangeIntoContainer(int32 gadget, BaseContainer* container, int32 id, int32 mode, Real min,
                                    Real max);
  bool GetRealRangeIntoContainer(int32 x, int32 y, int32 z, BaseContainer* container, int32 id, int32 mode,
                                 Real min, Real max);
  bool GetNumberRangeIntoContainer(int32 x, int32 y, int32 z, BaseContainer* container, int32 id, int32 mode,
                                   Real min, Real max);
  bool GetDegreeRangeIntoContainer(int32 x, int32 y, int32 z, BaseContainer* container, int32 id, int32 mode,
                                   Real min, Real max);
  bool GetPercentRangeIntoContainer(int32 x, int32 y, int32 z, BaseContainer* container, int32 id, int32 mode,
                                    Real min, Real max);

protected:
  // The gadgets as the GUI's window holds them. The base answers from its own store: a gadget that
  // was never written reads as false, 0 or an empty text.
  virtual bool GetGadgetBool(int32 gadget, bool* value) const;
  virtual bool SetGadgetBool(int32 gadget, bool value);
  virtual bool GetGadgetLong(int32 gadget, int32* value) const;
  virtual bool SetGadgetLong(int32 gadget, int32 value);
  virtual bool GetGadgetText(int32 gadget, String* text) const;
  virtual bool SetGadgetText(int32 gadget, const String& text);

  void SetOpen(bool open) { open_ = open; }

private:
  struct Gadget
  {
    int32 id = 0;
    bool boolValue = false;
    int32 longValue = 0;
    String text;
  };
  using RealRangeRead = bool (GeDialog::*)(int32, Real*, int32, Real, Real);
  using RealTextSet = bool (GeDialog::*)(int32, Real);

  const Gadget* FindGadget(int32 gadget) const;
  Gadget* MakeGadget(int32 gadget);
  // The end of every validated read.
  bool Accept(int32 gadget);
  bool Refuse(int32 gadget);
  // A validated read of a real: read tells whether the text evaluated, tested is the value the range is
  // checked on and stored the one the caller receives.
  bool CheckReal(int32 gadget, bool read, Real tested, Real stored, Real* value, int32 mode, Real min,
                 Real max, int32 kind);
  bool SetVector(RealTextSet set, int32 x, int32 y, int32 z, const Vector& value);
  bool ReadVector(RealRangeRead read, int32 x, int32 y, int32 z, Vector* value, int32 mode, Real min,
                  Real max);
  bool ReadVectorIntoContainer(RealRangeRead read, int32 x, int32 y, int32 z, BaseContainer* container,
                               int32 id, int32 mode, Real min, Real max);
  // The name checks: the element that matches the name, or null; refuses with the warning when null.
  bool CheckName(int32 gadget, int32 focusGadget, String* name, int32 kind);

  std::vector<Gadget> gadgets_;
  int32 state_ = 0;
  int32 focus_ = 0;
  bool open_ = false;
};
