// Where a message box or a colour pick goes: the recorder put over the
// host's dialogs, else the host's, else (no host, as in a bare loop) a line
// on standard error and a cancelled pick.
#include "core/Dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Shown {
  std::string by;
  std::string text;
  std::string caption;
  MessageIcon icon;
};

// Each case starts without a host and without a recorder, and leaves none.
class DialogsTest : public ::testing::Test {
protected:
  void SetUp() override { clear(); }
  void TearDown() override { clear(); }
  static void clear()
  {
    SetMessageBoxFunction({});
    SetPickColourFunction({});
    SetHostDialogs({}, {});
  }

  MessageBoxFunction recordingBox(const std::string& by)
  {
    return [this, by](const std::string& text, const std::string& caption, MessageIcon icon) {
      shown.push_back({by, text, caption, icon});
    };
  }

  std::vector<Shown> shown;
};

constexpr PanelColor kStart = PanelColor::FromRGB(1, 2, 3);
constexpr PanelColor kPicked = PanelColor::FromRGB(200, 100, 50);

} // namespace

TEST_F(DialogsTest, WithoutAHostABoxIsALineOnStandardErrorAndAPickIsCancelled)
{
  struct Case {
    const char* text;
    const char* written;
  };
  // The texts break their lines as a box would: at a carriage return, a
  // line feed, or both together.
  const Case cases[] = {
      {"File not found  - font.tga", "TGA Texture: File not found  - font.tga\n"},
      {"renderpaths!\rExiting app.", "TGA Texture: renderpaths!\nExiting app.\n"},
      {"one\r\ntwo\nthree", "TGA Texture: one\ntwo\nthree\n"},
      {"", "TGA Texture: \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ::testing::internal::CaptureStderr();
    ShowMessageBox(c.text, "TGA Texture", MessageIcon::Error);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.written);
  }
  EXPECT_EQ(PickColour(kStart, "Colour 1"), std::nullopt);
}

TEST_F(DialogsTest, TheHostsDialogsServeUntilARecorderIsPutOverThem)
{
  std::vector<std::string> picksBy;
  SetHostDialogs(recordingBox("host"), [&](PanelColor initial, const std::string& title) {
    picksBy.push_back("host " + title);
    EXPECT_EQ(initial, kStart);
    return std::optional<PanelColor>(kPicked);
  });
  ::testing::internal::CaptureStderr();
  ShowMessageBox("first", "Error", MessageIcon::Error);
  EXPECT_EQ(PickColour(kStart, "Colour 1"), kPicked);

  // A recorder goes over the host's, and what it replaced comes back.
  const MessageBoxFunction before = SetMessageBoxFunction(recordingBox("recorder"));
  EXPECT_FALSE(before) << "no recorder was in place";
  const PickColourFunction pickBefore =
      SetPickColourFunction([&](PanelColor, const std::string& title) {
        picksBy.push_back("recorder " + title);
        return std::optional<PanelColor>();
      });
  ShowMessageBox("second", "BMP Unit");
  EXPECT_EQ(PickColour(kStart, "Background"), std::nullopt);

  // An empty function gives the host's back.
  SetMessageBoxFunction(before);
  SetPickColourFunction(pickBefore);
  ShowMessageBox("third", "Error", MessageIcon::None);
  EXPECT_EQ(PickColour(kStart, "Colour 2"), kPicked);

  // Once the host has gone, standard error again.
  SetHostDialogs({}, {});
  ShowMessageBox("fourth", "JPG Texture");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "JPG Texture: fourth\n");

  ASSERT_EQ(shown.size(), 3u);
  const Shown expected[] = {{"host", "first", "Error", MessageIcon::Error},
                            {"recorder", "second", "BMP Unit", MessageIcon::None},
                            {"host", "third", "Error", MessageIcon::None}};
  for (std::size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE(expected[i].text);
    EXPECT_EQ(shown[i].by, expected[i].by);
    EXPECT_EQ(shown[i].text, expected[i].text);
    EXPECT_EQ(shown[i].caption, expected[i].caption);
    EXPECT_EQ(shown[i].icon, expected[i].icon);
  }
  EXPECT_EQ(picksBy,
            (std::vector<std::string>{"host Colour 1", "recorder Background", "host Colour 2"}));
}
