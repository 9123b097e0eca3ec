// The diagram's own part of the project records: components with their
// ports, children, labels, images and link shapes.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DiagramLink.h"
#include "DiagramModel.h"
#include "DiagramStyle.h"

namespace {

std::vector<BYTE> Store(DiagramModel& model)
{
    CArchive ar(CArchive::store);
    model.Serialize(ar);
    return ar.Bytes();
}

// A model with a symbol that carries a picture and a styled label, a plain
// component, and a link between their ports.
void Build(DiagramModel& model, DiagramLineStyle* line, DiagramFontStyle* font)
{
    auto symbol = std::make_unique<DiagramSymbol>();
    symbol->SetName("pump");
    symbol->SetBounds({10, 20, 74, 84});
    symbol->AddPort({32, 64});
    symbol->AddChild(DiagramImage::FromFile("/pictures/pump.png", 0xFFFFFF));
    DiagramLabel* label = symbol->AddLabel("Pump 1", CP_BOTTOM_CENTER);
    label->MoveBy(0, 20);
    label->SetChildNumber(10);
    label->SetLineStyle(line);
    label->SetFontStyle(font);
    DiagramSymbol* s = symbol.get();
    model.AppendChild(std::move(symbol));

    auto box = std::make_unique<DiagramComponent>();
    box->SetBounds({300, 300, 340, 340});
    box->AddPort({0, 20});
    DiagramComponent* b = box.get();
    model.RegisterComponent(5000, b);
    model.AppendChild(std::move(box));

    auto link = std::make_unique<DiagramLink>();
    link->Connect(s->GetPort(0), b->GetPort(0));
    model.AppendChild(std::move(link));
}

// A model record written byte by byte, for records the writer never makes.
struct HandRecord {
    std::vector<BYTE> b;
    void d(DWORD v)
    {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>(v >> (8 * i)));
    }
    void w(WORD v)
    {
        b.push_back(static_cast<BYTE>(v));
        b.push_back(static_cast<BYTE>(v >> 8));
    }
    // A component part with no name, bounds, ports or labels.
    void part(DWORD id, DWORD children)
    {
        d(1), d(id), d(0), b.push_back(0), b.push_back(0), d(0), d(0), d(0), d(0), b.push_back(0);
        d(0), d(children);
    }
    // The first object of a new class: class index 1, object index 2.
    void newComponentClass()
    {
        const std::string name = "DiagramComponent";
        w(0xFFFF), w(1), w(static_cast<WORD>(name.size()));
        b.insert(b.end(), name.begin(), name.end());
    }
};

}  // namespace

TEST(DiagramRecord, ComponentsComeBackAsTheyWereStored)
{
    auto* line = new DiagramLineStyle;
    line->width = 3;
    line->color = 0x123456;
    auto* font = new DiagramFontStyle;
    font->pointSize = 11;
    font->face = "Sans";
    DiagramModel model;
    Build(model, line, font);
    line->Release();
    font->Release();
    const std::vector<BYTE> bytes = Store(model);

    DiagramModel back;
    CArchive ar(CArchive::load, bytes);
    back.Serialize(ar);
    EXPECT_EQ(ar.Remaining(), 0u);
    EXPECT_EQ(Store(back), bytes);

    ASSERT_EQ(back.GetChildCount(), 3u);
    auto* symbol = dynamic_cast<DiagramSymbol*>(back.GetChild(0));
    ASSERT_NE(symbol, nullptr);
    EXPECT_EQ(symbol->GetName(), "pump");
    EXPECT_EQ(symbol->GetBounds(), (DiagramRect{10, 20, 74, 84}));
    EXPECT_EQ(back.FindComponent(symbol->GetId()), symbol);
    EXPECT_EQ(symbol->GetParent(), &back);
    ASSERT_EQ(symbol->GetChildCount(), 2u);
    auto* image = dynamic_cast<DiagramImage*>(symbol->GetChild(0));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetFilePath(), "/pictures/pump.png");
    EXPECT_EQ(image->GetTransparentColor(), 0xFFFFFFu);
    EXPECT_EQ(image->GetParent(), symbol);
    auto* label = dynamic_cast<DiagramLabel*>(symbol->GetChild(1));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), "Pump 1");
    EXPECT_EQ(label->GetChildNumber(), 10);
    EXPECT_EQ(label->GetAnchor(), (DiagramPoint{42, 104}));
    ASSERT_NE(label->GetLineStyle(), nullptr);
    EXPECT_EQ(label->GetLineStyle()->width, 3);
    EXPECT_EQ(label->GetLineStyle()->color, 0x123456u);
    EXPECT_EQ(label->GetLineStyle()->RefCount(), 1);
    ASSERT_NE(label->GetFontStyle(), nullptr);
    EXPECT_EQ(label->GetFontStyle()->face, "Sans");
    EXPECT_EQ(label->GetFillStyle(), nullptr);

    EXPECT_EQ(back.FindComponent(5000), back.GetChild(1));
    auto* link = dynamic_cast<DiagramLink*>(back.GetChild(2));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetTailPort(), symbol->GetPort(0));
    EXPECT_EQ(link->GetHeadPort(), back.GetChild(1)->GetPort(0));
    EXPECT_FALSE(symbol->GetPort(0)->IsUnconnected());
    EXPECT_EQ(link->GetVertices(), (std::vector<DiagramPoint>{{42, 84}, {300, 320}}));
}

TEST(DiagramRecord, NewIdsAfterLoadingSkipEveryStoredId)
{
    DiagramModel model;
    for (int i = 0; i < 3; ++i) model.AppendChild(std::make_unique<DiagramComponent>());
    const std::vector<BYTE> bytes = Store(model);
    DiagramModel back;
    CArchive ar(CArchive::load, bytes);
    back.Serialize(ar);
    const int id = back.NewId();
    EXPECT_EQ(back.FindComponent(id), nullptr);
    EXPECT_GE(id, DiagramModel::FIRST_GENERATED_ID + 3);
}

TEST(DiagramRecord, NewIdsStayValidAfterARecordWithTheLastId)
{
    // The next id and a component id of the record both sit at the top of
    // the id range; ids handed out afterwards must still be new and valid.
    DiagramModel model;
    auto top = std::make_unique<DiagramComponent>();
    top->SetId(std::numeric_limits<int>::max());
    model.AppendChild(std::move(top));
    std::vector<BYTE> bytes = Store(model);
    const size_t nextId = bytes.size() - 12;  // next id, width, height close the record
    for (size_t i = 0; i < 4; ++i) bytes[nextId + i] = i == 3 ? 0x7F : 0xFF;

    DiagramModel back;
    CArchive ar(CArchive::load, bytes);
    back.Serialize(ar);
    std::set<int> ids{std::numeric_limits<int>::max()};
    for (int i = 0; i < 3; ++i) {
        auto component = std::make_unique<DiagramComponent>();
        DiagramComponent* raw = component.get();
        ASSERT_EQ(back.AppendChild(std::move(component)), 1);
        EXPECT_GE(raw->GetId(), DiagramModel::FIRST_GENERATED_ID);
        EXPECT_TRUE(ids.insert(raw->GetId()).second) << raw->GetId();
        EXPECT_EQ(back.FindComponent(raw->GetId()), raw);
    }
}

TEST(DiagramRecord, AChildThatPointsBackIsRefused)
{
    // A model with one component whose second child refers to an object read
    // before (its first child, or the component itself): taking it would give
    // one component two owners.
    for (WORD reference : {WORD{3}, WORD{2}}) {
        HandRecord r;
        r.part(0, 1);  // the model
        r.newComponentClass();
        r.part(1000, 2);
        r.w(0x8001);  // object 3
        r.part(0, 0);
        r.w(reference);
        r.d(1001), r.d(10000), r.d(10000);  // the model's tail

        DiagramModel back;
        back.AppendChild(std::make_unique<DiagramComponent>());
        CArchive ar(CArchive::load, r.b);
        EXPECT_THROW(back.Serialize(ar), ArchiveError) << reference;
        EXPECT_EQ(back.GetChildCount(), 1u);
    }
}

TEST(DiagramRecord, CountsLargerThanTheBytesLeftAreRefused)
{
    DiagramModel model;
    model.AppendChild(std::make_unique<DiagramComponent>());
    std::vector<BYTE> bytes = Store(model);
    // The model's own component part: version, id, child number, empty name,
    // position flag, bounds, attached flag, then the port count.
    const size_t portCount = 4 + 4 + 4 + 1 + 1 + 16 + 1;
    for (size_t field : {portCount, portCount + 4}) {
        std::vector<BYTE> damaged(bytes);
        damaged[field] = 0xFF;
        damaged[field + 1] = 0xFF;
        damaged[field + 2] = 0xFF;
        damaged[field + 3] = 0x0F;
        DiagramModel back;
        CArchive ar(CArchive::load, damaged);
        EXPECT_THROW(back.Serialize(ar), ArchiveError) << field;
    }
}

TEST(DiagramRecord, ComponentsNestedBeyondAnyDiagramAreRefused)
{
    // A diagram nests a few levels (model, node, its picture and labels). A
    // record nesting children without end must be refused, not read until
    // the reader runs out of stack.
    struct Case {
        int levels;
        bool loads;
    };
    for (const Case c : {Case{16, true}, Case{100000, false}}) {
        HandRecord r;
        r.part(0, 1);  // the model
        r.newComponentClass();
        r.part(1000, 1);  // the top-level component, then its descendants
        for (int level = 1; level <= c.levels; ++level) {
            r.w(0x8001);
            r.part(0, level < c.levels ? 1 : 0);
        }
        r.d(1001), r.d(10000), r.d(10000);

        DiagramModel back;
        back.AppendChild(std::make_unique<DiagramComponent>());
        CArchive ar(CArchive::load, r.b);
        if (c.loads) {
            back.Serialize(ar);
            EXPECT_EQ(ar.Remaining(), 0u);
            size_t depth = 0;
            for (const DiagramComponent* at = back.GetChild(0); at->GetChildCount() != 0; at = at->GetChild(0)) ++depth;
            EXPECT_EQ(depth, static_cast<size_t>(c.levels));
        } else {
            EXPECT_THROW(back.Serialize(ar), ArchiveError) << c.levels;
            ASSERT_EQ(back.GetChildCount(), 1u);
            EXPECT_EQ(back.GetChild(0)->GetChildCount(), 0u);
        }
    }
}
