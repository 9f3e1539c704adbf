// BaseDraw and ViewPanel as the scene core needs them so far: a view keeps the link to the camera it
// looks through, its display mode and one option switch; a view panel owns the four views of one view
// frame and passes the file-conversion message on to them. Drawing belongs to the view subsystem.
#pragma once

#include "scene/alias_link.h"
#include "scene/base_list2d.h"

class BaseObject;

constexpr int32 NODE_TYPE_BASEDRAW = 110305;
constexpr int32 NODE_TYPE_VIEWPANEL = 110306;
constexpr int32 VIEWPANEL_VIEWS = 4;

class BaseDraw : public BaseList2D
{
public:
  BaseDraw();
  int32 GetType() const override { return NODE_TYPE_BASEDRAW; }
  bool IsInstanceOf(int32 type) const override
  {
    return type == NODE_TYPE_BASEDRAW || BaseList2D::IsInstanceOf(type);
  }
  Atom* GetClone(int32 flags, AliasTable* translator) override;

  // The scene camera the view looks through, resolved in the document; null when the link is empty.
  BaseObject* GetSceneCamera(const BaseDocument* document) const;
  bool SetSceneCamera(BaseObject* camera);
  int32 GetDisplayMode() const { return displayMode_; }
  void SetDisplayMode(int32 mode) { displayMode_ = mode; }
  bool GetOption() const { return option_ != 0; }
  void SetOption(bool on) { option_ = on ? 1 : 0; }

  static ListNode* Alloc();

protected:
  bool CopyData(Atom* destination, int32 flags, AliasTable* translator) override;

private:
  AliasLink camera_;
  int32 displayMode_ = 0;
  int32 option_ = 0;
};

class ViewPanel : public BaseList2D
{
public:
  ViewPanel();
  ~ViewPanel() override;
  int32 GetType() const override { return NODE_TYPE_VIEWPANEL; }
  bool IsInstanceOf(int32 type) const override
  {
    return type == NODE_TYPE_VIEWPANEL || BaseList2D::IsInstanceOf(type);
  }
  Atom* GetClone(int32 flags, AliasTable* translator) override;
  // Message 13 (a file was converted) goes on to the four views.
  bool Message(int32 id, void* data) override;

  // View n (0 to 3); null outside.
  BaseDraw* GetBaseDraw(int32 n) const { return n >= 0 && n < VIEWPANEL_VIEWS ? views_[n] : nullptr; }
  // False when a view could not be made.
  bool IsValid() const;

  static ListNode* Alloc();

protected:
  bool CopyData(Atom* destination, int32 flags, AliasTable* translator) override;

private:
  BaseDraw* views_[VIEWPANEL_VIEWS] = {};
};
