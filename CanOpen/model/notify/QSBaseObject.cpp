#include "QSBaseObject.h"

QSBaseObject::~QSBaseObject()
{
    // Children are heap nodes owned through the tree; delete them here too so
    // a node destroyed directly (or an embedded root going out of scope)
    // neither leaks them nor leaves them pointing at a dead parent.
    while (firstChild) firstChild->DeleteTree();
    Detach();
}

void QSBaseObject::AppendChild(QSBaseObject* node)
{
    if (!node || node == this) return;
    if (node->parent || node->previousSibling || node->nextSibling) node->Detach();
    // The last child is kept, not searched for: a node with thousands of
    // children is filled by appending, and a walk per append would make the
    // fill quadratic.
    if (!firstChild) {
        firstChild = node;
    } else {
        lastChild->nextSibling = node;
        node->previousSibling = lastChild;
    }
    lastChild = node;
    node->parent = this;
}

void QSBaseObject::InsertBefore(QSBaseObject* node)
{
    if (!node || node == this) return;
    if (node->parent || node->previousSibling || node->nextSibling) node->Detach();
    node->previousSibling = previousSibling;
    if (previousSibling) previousSibling->nextSibling = node;
    node->nextSibling = this;
    previousSibling = node;
    node->parent = parent;
    if (parent && parent->firstChild == this) parent->firstChild = node;
}

int QSBaseObject::GetChildCount() const
{
    int count = 0;
    for (const QSBaseObject* c = firstChild; c; c = c->nextSibling) ++count;
    return count;
}

void QSBaseObject::Detach()
{
    if (parent && parent->lastChild == this) parent->lastChild = previousSibling;
    if (previousSibling)
        previousSibling->nextSibling = nextSibling;
    else if (parent && parent->firstChild == this)
        parent->firstChild = nextSibling;
    if (nextSibling) nextSibling->previousSibling = previousSibling;
    previousSibling = nullptr;
    nextSibling = nullptr;
    parent = nullptr;
}

void QSBaseObject::DeleteTree()
{
    Detach();
    while (firstChild) firstChild->DeleteTree();
    delete this;
}

void QSBaseObject::DeleteChildren()
{
    while (firstChild) firstChild->DeleteTree();
}

int QSBaseObject::FillTreeCtrl(ITreeCtrl* tree, ITreeCtrl::Item parentItem)
{
    if (!tree) return 0;
    const ITreeCtrl::Item item = tree->InsertItem(name, parentItem, this);
    for (QSBaseObject* c = firstChild; c; c = c->nextSibling) c->FillTreeCtrl(tree, item);
    if (expanded) tree->Expand(item);
    return 1;
}

QSBaseObject* QSBaseObject::GetLastSibling()
{
    QSBaseObject* node = this;
    while (node->nextSibling) node = node->nextSibling;
    return node;
}

QSBaseObject* QSBaseObject::GetFirstLeaf()
{
    if (!expanded || !firstChild) return this;
    bool anyVisible = false;
    for (const QSBaseObject* c = firstChild; c && !anyVisible; c = c->nextSibling) anyVisible = c->IsVisible();
    if (!anyVisible) return this;
    return firstChild->IsVisible() ? firstChild->GetFirstLeaf() : firstChild->GetNextLeaf();
}

QSBaseObject* QSBaseObject::GetNextLeaf()
{
    // Iterative over runs of hidden siblings and over the climb to the
    // parents, so long header rows cannot exhaust the stack.
    QSBaseObject* node = this;
    for (;;) {
        if (QSBaseObject* next = node->nextSibling) {
            if (next->IsVisible()) return next->GetFirstLeaf();
            node = next;
        } else if (node->parent) {
            node = node->parent;
        } else {
            return nullptr;
        }
    }
}
