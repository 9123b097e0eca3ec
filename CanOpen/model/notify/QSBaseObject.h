#pragma once
// A small intrusive tree node: parent, first child and sibling links, a name
// and a few display flags. The header trees of the table engine and the
// notification manager are built from it.
#include <cstdint>
#include <string>

#include "WinTypes.h"

class QSBaseObject;

// The tree control a node tree can be copied into; the panes implement it
// over their tree widget.
class ITreeCtrl {
public:
    using Item = std::uintptr_t;
    static constexpr Item kRoot = 0;  // parent of top-level items

    virtual ~ITreeCtrl() = default;
    // Appends an item as the last child of parent and returns it.
    virtual Item InsertItem(const std::string& text, Item parent, QSBaseObject* data) = 0;
    virtual void Expand(Item item) = 0;
};

class QSBaseObject {
public:
    enum Kind : BYTE { KindPlain = 0, KindNotifyMngr = 1, KindNotify = 2, KindNotifyTarget = 3 };

    QSBaseObject() = default;
    QSBaseObject(const QSBaseObject&) = delete;
    QSBaseObject& operator=(const QSBaseObject&) = delete;
    // Unlinks the node from its parent and siblings and deletes the children
    // it still owns, so no link is left pointing at freed memory.
    virtual ~QSBaseObject();

    // Links node (null: nothing) as the last child of this node. A node that
    // still sits in a tree is taken out of it first.
    virtual void AppendChild(QSBaseObject* node);
    // Links node (null: nothing) into this node's sibling chain in front of it.
    virtual void InsertBefore(QSBaseObject* node);
    virtual int GetChildCount() const;
    // Unlinks the node from its parent and siblings; its children stay with it.
    virtual void Detach();
    // Detaches the node and deletes it with its whole subtree.
    virtual void DeleteTree();
    // Deletes every child with its subtree; the node itself stays.
    virtual void DeleteChildren();
    virtual const char* GetText() const { return name.c_str(); }
    // Inserts an item for the node under parentItem, then the children in
    // order below it; expands it when the node is expanded. 0 without a tree.
    virtual int FillTreeCtrl(ITreeCtrl* tree, ITreeCtrl::Item parentItem);
    virtual const std::string& GetName() const { return name; }
    virtual void SetName(const std::string& text) { name = text; }
    virtual BOOL IsExpanded() const { return expanded; }
    virtual DWORD GetTag() const { return tag; }
    virtual BOOL IsMarked() const { return marked; }

    QSBaseObject* GetLastSibling();
    BOOL IsVisible() const { return visible != 0; }
    // The visible leaves of an expanded tree, left to right: the first leaf
    // under this node and the leaf after this one.
    QSBaseObject* GetFirstLeaf();
    QSBaseObject* GetNextLeaf();

    QSBaseObject* previousSibling = nullptr;
    QSBaseObject* nextSibling = nullptr;
    QSBaseObject* parent = nullptr;
    QSBaseObject* firstChild = nullptr;
    BYTE kind = KindPlain;
    std::string name;
    BYTE expanded = 0;
    DWORD tag = 0;
    BYTE marked = 1;
    DWORD visible = 1;
    DWORD reserved = 0;
    // The object the node shows (header cells keep their device or entry
    // here); pointer-sized so it can hold any object address.
    void* userData = nullptr;

private:
    // Kept by AppendChild and Detach, the only places that change the end
    // of the child chain.
    QSBaseObject* lastChild = nullptr;
};
