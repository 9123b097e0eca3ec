#pragma once
// Style properties of diagram components (line, font, fill). Several labels
// share one style object, so styles are reference counted: whoever keeps a
// pointer holds a reference, and the last Release deletes the style.
#include <string>

#include "WinTypes.h"

// Property ids of the three style kinds.
constexpr int DIAGRAM_PROP_LINE = 10;
constexpr int DIAGRAM_PROP_FILL = 20;
constexpr int DIAGRAM_PROP_FONT = 30;

class DiagramStyle {
public:
    int GetId() const { return id_; }

    // A new style starts with one reference, owned by its creator.
    void AddRef() { ++refs_; }
    // Drops one reference; deletes the style when none is left. Returns the
    // references left.
    int Release();
    int RefCount() const { return refs_; }

    DiagramStyle(const DiagramStyle&) = delete;
    DiagramStyle& operator=(const DiagramStyle&) = delete;

protected:
    explicit DiagramStyle(int id) : id_(id) {}
    virtual ~DiagramStyle() = default;

private:
    int id_;
    int refs_ = 1;
};

class DiagramLineStyle : public DiagramStyle {
public:
    DiagramLineStyle() : DiagramStyle(DIAGRAM_PROP_LINE) {}
    int width = 1;
    DWORD color = 0;  // 0x00BBGGRR
};

class DiagramFontStyle : public DiagramStyle {
public:
    DiagramFontStyle() : DiagramStyle(DIAGRAM_PROP_FONT) {}
    int pointSize = 8;
    std::string face;  // empty: the viewer's default face
};

class DiagramFillStyle : public DiagramStyle {
public:
    DiagramFillStyle() : DiagramStyle(DIAGRAM_PROP_FILL) {}
    int fillSetting = 1;
    bool transparent = true;
    DWORD color = 0xFFFFFF;
};

// Holds one reference on a style for as long as it lives.
template <class T>
class DiagramStyleRef {
public:
    DiagramStyleRef() = default;
    // Takes a new reference on style (nullptr allowed).
    explicit DiagramStyleRef(T* style) : style_(style)
    {
        if (style_) style_->AddRef();
    }
    DiagramStyleRef(const DiagramStyleRef& other) : DiagramStyleRef(other.style_) {}
    DiagramStyleRef& operator=(const DiagramStyleRef& other)
    {
        if (this != &other) Reset(other.style_);
        return *this;
    }
    ~DiagramStyleRef()
    {
        if (style_) style_->Release();
    }
    void Reset(T* style = nullptr)
    {
        if (style) style->AddRef();
        if (style_) style_->Release();
        style_ = style;
    }
    T* Get() const { return style_; }
    T* operator->() const { return style_; }
    explicit operator bool() const { return style_ != nullptr; }

private:
    T* style_ = nullptr;
};
