/*
 * Checks the resize helper, which keeps registered child controls at their margins from the
 * parent's client edges according to anchor and keep flags. It covers growing and shrinking back,
 * registration rules and failure cases. The fixture's control starts with margins of 50 left, 60
 * top, 250 right and 200 bottom.
 */
#include "app/ResizeHelper.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QWidget>

#include <memory>

namespace {

// A 400 x 300 client area with one child control at (50, 60, 100 x 40).
class ResizeHelperTest : public ::testing::Test {
protected:
    // Called again for each table case, so every case gets a fresh parent and control. Resetting
    // the parent pointer deletes the old parent together with its children.
    void SetUp() override {
        parent = std::make_unique<QWidget>();
        parent->resize(400, 300);
        control = new QPushButton(parent.get());
        control->setGeometry(50, 60, 100, 40);
        helper = CResizeHelper();
    }
    void ResizeTo(int w, int h) {
        parent->resize(w, h);
        ASSERT_TRUE(helper.ArrangeControls(parent.get()));
    }
    std::unique_ptr<QWidget> parent;
    QPushButton* control = nullptr;
    CResizeHelper helper;
};

// Each case grows the client by 100 x 80. With ANCHOR_RIGHT the right margin stays at 250, so the
// right edge moves to 250 and the width becomes 200.
TEST_F(ResizeHelperTest, EachRuleOfTheMainWindow) {
    const struct {
        uint32_t flags;
        QRect afterGrow; // client 500 x 380
    } cases[] = {
        {ANCHOR_RIGHT, QRect(50, 60, 200, 40)},                                   // stretches right
        {ANCHOR_BOTTOM | KEEP_WIDTH | KEEP_HEIGHT, QRect(50, 140, 100, 40)},      // 0x38 moves down
        {ANCHOR_RIGHT | ANCHOR_BOTTOM | KEEP_WIDTH | KEEP_HEIGHT, QRect(150, 140, 100, 40)}, // 0x3A
        {ANCHOR_RIGHT | ANCHOR_BOTTOM, QRect(50, 60, 200, 120)},                  // 0x0A stretches
    };
    for (const auto& c : cases) {
        SetUp();
        ASSERT_TRUE(helper.AddControl(control, c.flags));
        ResizeTo(500, 380);
        EXPECT_EQ(control->geometry(), c.afterGrow) << std::hex << c.flags;
        // Shrinking back must give the first geometry, so arranging can be reversed.
        ResizeTo(400, 300);
        EXPECT_EQ(control->geometry(), QRect(50, 60, 100, 40)) << std::hex << c.flags;
    }
}

// Whatever shape the controls take at 0 x 0, growing back must restore them exactly.
TEST_F(ResizeHelperTest, ShrinkToNothingAndBackRestoresEveryControl) {
    QPushButton* second = new QPushButton(parent.get());
    second->setGeometry(300, 250, 80, 30);
    QPushButton* third = new QPushButton(parent.get());
    third->setGeometry(10, 10, 380, 100);
    ASSERT_TRUE(helper.AddStretchRightDown(control));
    ASSERT_TRUE(helper.AddStretchRightDown(second, KEEP_WIDTH | KEEP_HEIGHT));
    ASSERT_TRUE(helper.AddStretchRight(third));
    ResizeTo(0, 0);
    ResizeTo(400, 300);
    EXPECT_EQ(control->geometry(), QRect(50, 60, 100, 40));
    EXPECT_EQ(second->geometry(), QRect(300, 250, 80, 30));
    EXPECT_EQ(third->geometry(), QRect(10, 10, 380, 100));
}

TEST_F(ResizeHelperTest, RegistrationRules) {
    EXPECT_FALSE(helper.AddControl(nullptr, ANCHOR_RIGHT));
    QWidget orphan;
    EXPECT_FALSE(helper.AddControl(&orphan, ANCHOR_RIGHT)) << "margins need a parent";
    // Flags of 0 remove a registration, and removal fails for a control that was never added.
    EXPECT_FALSE(helper.AddControl(control, 0)) << "removing a control that was never registered";

    ASSERT_TRUE(helper.AddControl(control, ANCHOR_RIGHT));
    // Contradictory sets and their supersets are refused and change nothing.
    for (uint32_t flags : {0x13u, 0x2Cu, 0x3Fu, 0x1Bu, 0x2Du}) {
        EXPECT_FALSE(helper.AddControl(control, flags)) << std::hex << flags;
    }
    // The refused sets must leave the first rule and its margins from the fixture in place.
    ASSERT_EQ(helper.Specs().size(), 1u);
    EXPECT_EQ(helper.Specs()[0].nFlags, ANCHOR_RIGHT);
    EXPECT_EQ(helper.Specs()[0].rcMargin, (ResizeMargins{50, 60, 250, 200}));

    // Registering again replaces the rule; explicit margins are taken as given.
    ASSERT_TRUE(helper.AddControl(control, ANCHOR_LEFT | ANCHOR_TOP, ResizeMargins{5, 6, 7, 8}));
    ASSERT_EQ(helper.Specs().size(), 1u);
    ResizeTo(400, 300);
    // Left and top follow the given margins 5 and 6. The right and bottom edges stay at 150 and
    // 100, so the control becomes 145 x 94.
    EXPECT_EQ(control->geometry(), QRect(5, 6, 100, 40).adjusted(0, 0, 45, 54)); // edges not anchored stay
    EXPECT_TRUE(helper.AddControl(control, 0));
    EXPECT_TRUE(helper.Specs().empty());
}

TEST_F(ResizeHelperTest, ArrangeWithoutEntriesOrParent) {
    // A null parent fails, while an empty list succeeds and moves nothing.
    EXPECT_FALSE(helper.ArrangeControls(nullptr));
    EXPECT_TRUE(helper.ArrangeControls(parent.get()));
    EXPECT_EQ(control->geometry(), QRect(50, 60, 100, 40));
}

// The first control is deleted after registration. Arranging must fail, and the second control
// keeps its old rectangle even though the client grew by 100.
TEST_F(ResizeHelperTest, ControlDestroyedAfterRegistrationStopsTheBatch) {
    QPushButton* second = new QPushButton(parent.get());
    second->setGeometry(300, 250, 80, 30);
    ASSERT_TRUE(helper.AddStretchRight(control));
    ASSERT_TRUE(helper.AddStretchRight(second));
    delete control;
    parent->resize(500, 300);
    EXPECT_FALSE(helper.ArrangeControls(parent.get()));
    EXPECT_EQ(second->geometry(), QRect(300, 250, 80, 30)) << "controls after the failure stay";
}

} // namespace
