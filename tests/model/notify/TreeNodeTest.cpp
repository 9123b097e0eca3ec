/*
 * Exercises a linked tree whose nodes point to their parent, first child and both siblings,
 * checking that appending, inserting, detaching and deleting keep those links agreeing both ways.
 * Nodes from Node live on the heap and belong to their parent once attached; a detached node has
 * to be freed with DeleteTree. The leaf walk visits visible nodes and descends only into expanded
 * ones, and FillTreeCtrl copies a subtree into a tree-control interface.
 */
#include "QSBaseObject.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Without a parent the caller must attach the node or free it.
QSBaseObject* Node(const std::string& name, QSBaseObject* parent = nullptr)
{
    auto* n = new QSBaseObject;
    n->SetName(name);
    if (parent) parent->AppendChild(n);
    return n;
}

// Follows only the forward chain from firstChild; ExpectConsistent covers the backward links.
std::vector<std::string> Children(const QSBaseObject& parent)
{
    std::vector<std::string> names;
    for (const QSBaseObject* c = parent.firstChild; c; c = c->nextSibling) names.push_back(c->GetName());
    return names;
}

// Links must agree both ways: next/previous pairs and every child's parent.
void ExpectConsistent(const QSBaseObject& parent)
{
    const QSBaseObject* prev = nullptr;
    for (const QSBaseObject* c = parent.firstChild; c; c = c->nextSibling) {
        EXPECT_EQ(c->previousSibling, prev) << c->GetName();
        EXPECT_EQ(c->parent, &parent) << c->GetName();
        prev = c;
    }
}

// Starts at root's first child; a hidden first child is stepped past with GetNextLeaf instead of
// being descended into.
std::vector<std::string> Leaves(QSBaseObject& root)
{
    std::vector<std::string> names;
    if (!root.firstChild) return names;
    QSBaseObject* first = root.firstChild;
    for (QSBaseObject* leaf = first->IsVisible() ? first->GetFirstLeaf() : first->GetNextLeaf(); leaf;
         leaf = leaf->GetNextLeaf())
        names.push_back(leaf->GetName());
    return names;
}

}  // namespace

TEST(TreeNode, InitialFields)
{
    QSBaseObject n;
    // A fresh node starts collapsed but marked and visible, with zero tag, no user data and empty
    // text.
    EXPECT_EQ(n.kind, QSBaseObject::KindPlain);
    EXPECT_FALSE(n.IsExpanded());
    EXPECT_TRUE(n.IsMarked());
    EXPECT_TRUE(n.IsVisible());
    EXPECT_EQ(n.GetTag(), 0u);
    EXPECT_EQ(n.userData, nullptr);
    EXPECT_STREQ(n.GetText(), "");
}

TEST(TreeNode, AppendAndInsertKeepLinksConsistent)
{
    QSBaseObject root;
    // AppendChild ignores null, and InsertBefore does the same below.
    root.AppendChild(nullptr);
    EXPECT_EQ(root.GetChildCount(), 0);
    QSBaseObject* b = Node("b", &root);
    QSBaseObject* d = Node("d", &root);
    // Inserting before the first child must make the new node root's firstChild, as the check on
    // root.firstChild confirms.
    b->InsertBefore(Node("a"));  // new first child
    d->InsertBefore(Node("c"));  // in the middle
    d->InsertBefore(nullptr);
    EXPECT_EQ(Children(root), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(root.GetChildCount(), 4);
    EXPECT_EQ(root.firstChild->GetName(), "a");
    EXPECT_EQ(root.firstChild->GetLastSibling(), d);
    Node("e", &root);
    EXPECT_EQ(Children(root), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    ExpectConsistent(root);
}

TEST(TreeNode, AppendingANodeFromAnotherTreeMovesIt)
{
    QSBaseObject left, right;
    Node("x", &left);
    QSBaseObject* y = Node("y", &left);
    Node("z", &left);
    // A node that already has a parent is unlinked there first: y leaves the middle of left, which
    // closes up to x, z.
    right.AppendChild(y);
    EXPECT_EQ(Children(left), (std::vector<std::string>{"x", "z"}));
    EXPECT_EQ(Children(right), (std::vector<std::string>{"y"}));
    // The last child moving away or back to the end of its own list.
    right.AppendChild(left.firstChild->nextSibling);
    left.AppendChild(left.firstChild);
    Node("w", &left);
    right.AppendChild(y);
    EXPECT_EQ(Children(left), (std::vector<std::string>{"x", "w"}));
    EXPECT_EQ(Children(right), (std::vector<std::string>{"z", "y"}));
    ExpectConsistent(left);
    ExpectConsistent(right);
}

TEST(TreeNode, DetachFirstMiddleAndLast)
{
    struct Case {
        int index;
        std::vector<std::string> rest;
    };
    for (const Case& c : {Case{0, {"b", "c"}}, Case{1, {"a", "c"}}, Case{2, {"a", "b"}}}) {
        QSBaseObject root;
        QSBaseObject* nodes[3] = {Node("a", &root), Node("b", &root), Node("c", &root)};
        // The grandchild shows that Detach takes the subtree along rather than freeing it.
        QSBaseObject* kid = Node("kid", nodes[c.index]);
        nodes[c.index]->Detach();
        EXPECT_EQ(Children(root), c.rest) << c.index;
        ExpectConsistent(root);
        // A child appended afterwards follows the ones still there.
        QSBaseObject* after = Node("d", &root);
        EXPECT_EQ(after->previousSibling->GetName(), c.rest.back()) << c.index;
        EXPECT_EQ(after->nextSibling, nullptr);
        ExpectConsistent(root);
        EXPECT_EQ(nodes[c.index]->parent, nullptr);
        EXPECT_EQ(nodes[c.index]->nextSibling, nullptr);
        EXPECT_EQ(nodes[c.index]->previousSibling, nullptr);
        EXPECT_EQ(nodes[c.index]->firstChild, kid);  // children stay
        // Root no longer owns the detached node, so it and kid are freed here.
        nodes[c.index]->DeleteTree();
    }
}

TEST(TreeNode, DeleteTreeInTheMiddleRelinksTheChain)
{
    QSBaseObject root;
    Node("a", &root);
    QSBaseObject* b = Node("b", &root);
    Node("c", &root);
    QSBaseObject* b1 = Node("b1", b);
    Node("b11", b1);
    Node("b2", b);
    b->DeleteTree();
    EXPECT_EQ(Children(root), (std::vector<std::string>{"a", "c"}));
    ExpectConsistent(root);
}

TEST(TreeNode, DeleteChildrenKeepsTheNode)
{
    QSBaseObject root;
    QSBaseObject* a = Node("a", &root);
    Node("a1", a);
    Node("b", &root);
    root.DeleteChildren();
    EXPECT_EQ(root.firstChild, nullptr);
    EXPECT_EQ(root.GetChildCount(), 0);
    Node("again", &root);
    EXPECT_EQ(root.GetChildCount(), 1);
}

TEST(TreeNode, DestroyingANodeUnlinksItAndFreesItsChildren)
{
    QSBaseObject root;
    Node("a", &root);
    QSBaseObject* b = Node("b", &root);
    Node("c", &root);
    Node("b1", b);
    // Deleting an attached node unlinks it from root and frees b1 with it.
    delete b;  // the sanitizer build reports b1 if it leaked
    EXPECT_EQ(Children(root), (std::vector<std::string>{"a", "c"}));
    ExpectConsistent(root);
}

TEST(TreeNode, LeafWalkSkipsHiddenAndStopsAtCollapsed)
{
    // root
    //   A (expanded): A1, A2 (hidden), A3 (expanded): A31, A32
    //   B (collapsed): B1
    //   C (expanded, only hidden children): C1 (hidden)
    //   D (hidden)
    //   E
    QSBaseObject root;
    root.expanded = 1;
    QSBaseObject* a = Node("A", &root);
    a->expanded = 1;
    Node("A1", a);
    Node("A2", a)->visible = 0;
    QSBaseObject* a3 = Node("A3", a);
    a3->expanded = 1;
    Node("A31", a3);
    Node("A32", a3);
    QSBaseObject* b = Node("B", &root);
    Node("B1", b);
    QSBaseObject* c = Node("C", &root);
    c->expanded = 1;
    Node("C1", c)->visible = 0;
    Node("D", &root)->visible = 0;
    QSBaseObject* e = Node("E", &root);

    // A descends to A1, skips hidden A2 and enters expanded A3; collapsed B is its own leaf; C
    // counts because its only child is hidden; hidden D is skipped; E ends the walk.
    EXPECT_EQ(Leaves(root), (std::vector<std::string>{"A1", "A31", "A32", "B", "C", "E"}));
    EXPECT_EQ(b->GetFirstLeaf(), b);  // collapsed with children
    EXPECT_EQ(c->GetFirstLeaf(), c);  // expanded, every child hidden
    EXPECT_EQ(e->GetNextLeaf(), nullptr);
    // From A32, the last leaf under A3 and A, the walk climbs out and continues at B.
    EXPECT_EQ(a3->firstChild->nextSibling->GetNextLeaf(), b);
}

TEST(TreeNode, LeafWalkOverALongHiddenRun)
{
    QSBaseObject root;
    root.expanded = 1;
    Node("first", &root);
    QSBaseObject* last = Node("last", &root);
    // Deeper than a recursive walk could go on a default stack.
    for (int i = 0; i < 300000; ++i) {
        QSBaseObject* hidden = Node("hidden");
        hidden->visible = 0;
        last->InsertBefore(hidden);
    }
    EXPECT_EQ(Leaves(root), (std::vector<std::string>{"first", "last"}));
}

TEST(TreeNode, FillTreeCtrlCopiesTheTreeInOrder)
{
    struct Recorder : ITreeCtrl {
        struct Row {
            std::string text;
            Item parent;
            QSBaseObject* data;
        };
        std::vector<Row> rows;
        std::vector<Item> expanded;
        // With handles equal to row counts, top gets 1, x 2, x1 3 and y 4, which yields the parent
        // values asserted below.
        Item InsertItem(const std::string& text, Item parentItem, QSBaseObject* data) override
        {
            rows.push_back({text, parentItem, data});
            return rows.size();  // items are 1-based row numbers
        }
        void Expand(Item item) override { expanded.push_back(item); }
    };

    QSBaseObject top;
    top.SetName("top");
    top.expanded = 1;
    QSBaseObject* x = Node("x", &top);
    Node("x1", x);
    Node("y", &top);

    // A null control makes FillTreeCtrl return 0 without inserting; with a control it returns 1.
    EXPECT_EQ(top.FillTreeCtrl(nullptr, ITreeCtrl::kRoot), 0);
    Recorder tree;
    EXPECT_EQ(top.FillTreeCtrl(&tree, ITreeCtrl::kRoot), 1);
    ASSERT_EQ(tree.rows.size(), 4u);
    EXPECT_EQ(tree.rows[0].text, "top");
    EXPECT_EQ(tree.rows[0].parent, ITreeCtrl::kRoot);
    EXPECT_EQ(tree.rows[0].data, &top);
    EXPECT_EQ(tree.rows[1].text, "x");
    EXPECT_EQ(tree.rows[1].parent, 1u);
    // x1 is inserted even though x is collapsed, so the whole subtree is copied and expansion only
    // decides which items get Expand.
    EXPECT_EQ(tree.rows[2].text, "x1");
    EXPECT_EQ(tree.rows[2].parent, 2u);
    EXPECT_EQ(tree.rows[3].text, "y");
    EXPECT_EQ(tree.rows[3].parent, 1u);
    EXPECT_EQ(tree.expanded, (std::vector<ITreeCtrl::Item>{1}));  // only the expanded node
}
