#pragma once
#include "CScreenElement.h"

// An element that keeps no pictures or fonts of its own (it draws pictures that belong to
// the image registry): nothing to attach, create or restore, and Release deletes it.
class CPlainElement : public CScreenElement {
public:
    void Attach(CDisplayDevice*) override {}
    void Release() override { delete this; }
    GfxResult Create() override { return GFX_OK; }
    GfxResult Restore() override { return GFX_OK; }

protected:
    ~CPlainElement() override = default;
};
