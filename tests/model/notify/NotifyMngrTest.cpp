/*
 * Exercises the notification registry: Subscribe lists a target under an integer id, Fire calls
 * each target listed under that id with the id and an object pointer, and Unsubscribe drops a
 * target from every id. The tests also read the registry as a tree: one child node per id, each
 * holding target entries, so GetChildCount and FindNotify show what Subscribe and Unsubscribe left
 * behind. All targets append to one log, so a single assertion checks call order across them.
 */
#include "QSNotifyMngr.h"

#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Archive.h"

namespace {

// Records every call into one shared log, so the order across targets shows.
struct Call {
    // Untyped so entries from either target class compare against any subscriber's address.
    const void* target;
    int id;
    CObject* object;
};

class RecordingTarget : public QSINotifyTarget {
public:
    // Holds the log by reference, so each test declares the log before its targets to keep it
    // alive for every call.
    explicit RecordingTarget(std::vector<Call>& log) : log_(log) {}
    int OnNotify(int id, CObject* object) override
    {
        log_.push_back({this, id, object});
        return 0;
    }

private:
    std::vector<Call>& log_;
};

}  // namespace

TEST(NotifyMngr, IdValues)
{
    EXPECT_EQ(NOTIFY_DEVICE_SELECTED, 100);
    EXPECT_EQ(NOTIFY_DEVICE_DELETED, 60);
    EXPECT_EQ(NOTIFY_UNUSED, 50);
}

TEST(NotifyMngr, FireCallsSubscribersInOrderWithTheObject)
{
    std::vector<Call> log;
    RecordingTarget a(log), b(log), c(log);
    CObject device;
    QSNotifyMngr mngr;

    // Each successful Subscribe returns 1; c is listed under DELETED first, yet under SELECTED it
    // still follows b and a, so order is kept per id.
    EXPECT_EQ(mngr.Subscribe(NOTIFY_DEVICE_SELECTED, &b), 1);
    EXPECT_EQ(mngr.Subscribe(NOTIFY_DEVICE_DELETED, &c), 1);
    EXPECT_EQ(mngr.Subscribe(NOTIFY_DEVICE_SELECTED, &a), 1);
    EXPECT_EQ(mngr.Subscribe(NOTIFY_DEVICE_SELECTED, &c), 1);

    // Fire returns 0 here, and the log must read b, a, c, the order they were added under this id.
    EXPECT_EQ(mngr.Fire(NOTIFY_DEVICE_SELECTED, &device), 0);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].target, &b);
    EXPECT_EQ(log[1].target, &a);
    EXPECT_EQ(log[2].target, &c);
    for (const Call& call : log) {
        EXPECT_EQ(call.id, NOTIFY_DEVICE_SELECTED);
        EXPECT_EQ(call.object, &device);
    }

    log.clear();
    EXPECT_EQ(mngr.Fire(NOTIFY_DEVICE_DELETED, nullptr), 0);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].target, &c);
    EXPECT_EQ(log[0].object, nullptr);
}

TEST(NotifyMngr, UnknownIdReturnsOneAndSubscribedButEmptyReturnsZero)
{
    std::vector<Call> log;
    RecordingTarget a(log);
    QSNotifyMngr mngr;
    // An id with no node at all makes Fire return 1, as 12345 does below even after another id
    // gained a node.
    EXPECT_EQ(mngr.Fire(NOTIFY_DEVICE_SELECTED, nullptr), 1);

    mngr.Subscribe(NOTIFY_UNUSED, &a);
    EXPECT_EQ(mngr.Fire(12345, nullptr), 1);
    EXPECT_TRUE(log.empty());
    // 50 has its node, so firing it counts as delivered.
    EXPECT_EQ(mngr.Fire(NOTIFY_UNUSED, nullptr), 0);
    EXPECT_EQ(log.size(), 1u);
}

TEST(NotifyMngr, NullTargetIsRefusedAndCreatesNothing)
{
    QSNotifyMngr mngr;
    // A refused null target must not leave an id node behind, so the later Fire still sees an
    // unknown id.
    EXPECT_EQ(mngr.Subscribe(NOTIFY_DEVICE_DELETED, nullptr), 0);
    EXPECT_EQ(mngr.GetChildCount(), 0);
    EXPECT_EQ(mngr.Fire(NOTIFY_DEVICE_DELETED, nullptr), 1);
}

TEST(NotifyMngr, TwiceSubscribedIsCalledTwiceAndOneTargetServesTwoIds)
{
    std::vector<Call> log;
    RecordingTarget pane(log);
    QSNotifyMngr mngr;
    mngr.Subscribe(NOTIFY_UNUSED, &pane);
    mngr.Subscribe(NOTIFY_DEVICE_DELETED, &pane);
    mngr.Subscribe(NOTIFY_DEVICE_SELECTED, &pane);
    // A second Subscribe of the same target under one id adds a second entry, which is why
    // SELECTED later delivers twice.
    mngr.Subscribe(NOTIFY_DEVICE_SELECTED, &pane);

    // One id node per id, in first-subscription order, with kinds set.
    EXPECT_EQ(mngr.kind, QSBaseObject::KindNotifyMngr);
    ASSERT_EQ(mngr.GetChildCount(), 3);
    QSNotify* selected = mngr.FindNotify(NOTIFY_DEVICE_SELECTED);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->kind, QSBaseObject::KindNotify);
    EXPECT_EQ(selected->GetChildCount(), 2);
    EXPECT_EQ(selected->firstChild->kind, QSBaseObject::KindNotifyTarget);

    mngr.Fire(NOTIFY_DEVICE_DELETED, nullptr);
    EXPECT_EQ(log.size(), 1u);
    mngr.Fire(NOTIFY_DEVICE_SELECTED, nullptr);
    EXPECT_EQ(log.size(), 3u);
}

TEST(NotifyMngr, ReleaseEmptiesTheRegistry)
{
    std::vector<Call> log;
    RecordingTarget a(log);
    QSNotifyMngr mngr;
    mngr.Subscribe(NOTIFY_DEVICE_SELECTED, &a);
    mngr.Subscribe(NOTIFY_DEVICE_DELETED, &a);
    mngr.DeleteChildren();
    EXPECT_EQ(mngr.firstChild, nullptr);
    EXPECT_EQ(mngr.Fire(NOTIFY_DEVICE_SELECTED, nullptr), 1);
    EXPECT_TRUE(log.empty());
    // A manager dropped with live subscriptions frees them itself (the
    // leak checker of the sanitizer build watches this).
    auto* other = new QSNotifyMngr;
    other->Subscribe(NOTIFY_DEVICE_SELECTED, &a);
    delete other;
}

TEST(NotifyMngr, UnsubscribedTargetIsNeverCalledAgain)
{
    std::vector<Call> log;
    RecordingTarget a(log), b(log);
    QSNotifyMngr mngr;
    mngr.Subscribe(NOTIFY_DEVICE_SELECTED, &a);
    mngr.Subscribe(NOTIFY_DEVICE_SELECTED, &b);
    mngr.Subscribe(NOTIFY_DEVICE_DELETED, &a);
    mngr.Subscribe(NOTIFY_DEVICE_SELECTED, &a);

    // The count covers every id: a's two entries under SELECTED plus one under DELETED make 3, and
    // a repeat call or a null target finds nothing.
    EXPECT_EQ(mngr.Unsubscribe(&a), 3);
    EXPECT_EQ(mngr.Unsubscribe(&a), 0);
    EXPECT_EQ(mngr.Unsubscribe(nullptr), 0);
    mngr.Fire(NOTIFY_DEVICE_SELECTED, nullptr);
    mngr.Fire(NOTIFY_DEVICE_DELETED, nullptr);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].target, &b);
    // Id nodes outlive their entries: DELETED is left with an empty node rather than none.
    EXPECT_EQ(mngr.FindNotify(NOTIFY_DEVICE_SELECTED)->GetChildCount(), 1);
    EXPECT_EQ(mngr.FindNotify(NOTIFY_DEVICE_DELETED)->GetChildCount(), 0);
}

namespace {

// A subscriber that, when notified, destroys another subscriber (which
// unsubscribes in its destructor), or itself.
class SelfRemovingTarget : public QSINotifyTarget {
public:
    // Any instance must be destroyed before the manager it names, since the destructor calls into
    // it.
    SelfRemovingTarget(QSNotifyMngr& mngr, std::vector<Call>& log) : mngr_(mngr), log_(log) {}
    ~SelfRemovingTarget() override { mngr_.Unsubscribe(this); }
    int OnNotify(int id, CObject* object) override
    {
        log_.push_back({this, id, object});
        // The victim's destructor calls Unsubscribe on the same manager while that manager's Fire
        // is still going through its entries.
        if (victim) victim.reset();
        return 0;
    }
    std::unique_ptr<SelfRemovingTarget> victim;

private:
    QSNotifyMngr& mngr_;
    std::vector<Call>& log_;
};

}  // namespace

TEST(NotifyMngr, TargetDestroyedDuringFireIsSkippedSafely)
{
    std::vector<Call> log;
    QSNotifyMngr mngr;
    // Declared after mngr so that, at scope end, first's destructor unsubscribes while mngr still
    // exists.
    SelfRemovingTarget first(mngr, log);
    first.victim = std::make_unique<SelfRemovingTarget>(mngr, log);
    // Saved beforehand because the victim is freed during the Fire and its address is only
    // compared afterwards.
    const void* victimAddress = first.victim.get();
    RecordingTarget last(log);
    mngr.Subscribe(NOTIFY_DEVICE_SELECTED, &first);
    mngr.Subscribe(NOTIFY_DEVICE_SELECTED, first.victim.get());
    mngr.Subscribe(NOTIFY_DEVICE_SELECTED, &last);

    // first deletes the victim before the victim's turn, so the log must show first then last,
    // with the removed entry passed over.
    mngr.Fire(NOTIFY_DEVICE_SELECTED, nullptr);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].target, &first);
    EXPECT_EQ(log[1].target, &last);
    EXPECT_NE(log[1].target, victimAddress);
    // The emptied subscription is gone once the Fire has returned.
    EXPECT_EQ(mngr.FindNotify(NOTIFY_DEVICE_SELECTED)->GetChildCount(), 2);
}
