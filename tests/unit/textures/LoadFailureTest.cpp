/*
 * Feeds missing, cut and unsupported TGA, BMP and JPG sources to the texture loaders and checks
 * how each failure reaches the caller. The failures of the first table show one message and return
 * false; an input/output error in a TGA header and a libjpeg error during decoding are thrown
 * instead. The tests write their files to a scratch folder, call a reader directly or let
 * LoadTexture pick one by extension, and collect messages in a recorder. Either way the caller's
 * texture number must keep its earlier value.
 */
#include "core/Errors.h"
#include "textures/JpegDecoder.h"
#include "textures/Textures.h"

#include "tests/fixtures/HostileFiles.h"
#include "tests/fixtures/ImageFixtures.h"
#include "tests/fixtures/TextureTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <iostream>

using namespace fixtures;

namespace {

// GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR: the font's filters.
constexpr std::uint32_t kMag = 0x2601, kMin = 0x2703;
// Put into the texture number before each call; a loader that writes the number on a failing path,
// even with 0, no longer leaves this value behind.
constexpr std::uint32_t kUntouched = 4242;

using Reader = bool (*)(const std::string&, std::uint32_t&, bool, std::uint32_t, std::uint32_t,
                        bool);

std::string quoted(const std::string& name)
{
  return "\"" + name + "\"";
}

// A 2 x 2 header, so that a case can be wrong in one field alone. Four pixels need 4 bytes at
// depth 8, 8 at 16 and 12 at 24; the callers give that much where the header itself is to blame.
TgaHeader tgaHeader(int imageType, int colourMapType, int depth)
{
  TgaHeader header;
  header.imageType = std::uint8_t(imageType);
  header.colourMapType = std::uint8_t(colourMapType);
  header.width = 2;
  header.height = 2;
  header.depth = std::uint8_t(depth);
  return header;
}

// Four pixels of 3 bytes make 12, already a multiple of 4, so the rows carry no padding. With
// height 2 the pixels take 24 bytes, against which the cut and undersized cases are measured.
BmpHeader bmpHeader(int bitsPerPixel, int compression, int height)
{
  BmpHeader header;
  header.width = 4;
  header.height = height;
  header.bitsPerPixel = std::uint16_t(bitsPerPixel);
  header.compression = std::uint32_t(compression);
  return header;
}

} // namespace

// Every failure the readers can meet without reaching the driver: the exact
// text and caption shown, no icon, false returned and Texture left alone.
TEST(LoadFailures, ShowTheirMessageAndLeaveTextureAlone)
{
  ScratchFolder folder;
  const Bytes tga = TgaImage(2, 2, 24, Pattern(2, 2));
  const Bytes bmpRows = BmpRows(4, Pattern(4, 2));
  // The file will hold all 24 bytes of rows, but its header says 8. A stated size other than 0 is
  // taken as it is, and CheckBmpSize refuses it as smaller than the rows.
  BmpHeader tooSmall = bmpHeader(24, 0, 2);
  tooSmall.imageSize = 8;
  // Four colours of 4 bytes claim a 16-byte palette; the file made from this header has 12 bytes
  // after its headers and ends inside the palette.
  BmpHeader withPalette = bmpHeader(24, 0, 2);
  withPalette.coloursUsed = 4;
  TgaHeader packed = tgaHeader(10, 0, 24);
  // A folder under a picture's name: the path exists, yet it has no file contents to read.
  std::filesystem::create_directory(folder.Path("folder.jpg"));

  struct Case {
    const char* name;
    Reader reader;
    std::string fileName;
    bool fromResource;
    std::string text, caption;
  };
  auto file = [&](const char* name, const Bytes& bytes) { return folder.Write(name, bytes); };
  const std::string missingTga = folder.Path("missing.tga");
  const std::string grey = file("grey.tga", TgaFile(tgaHeader(3, 0, 8), Bytes(4, 0)));
  const std::string mapped = file("mapped.tga", TgaFile(tgaHeader(1, 1, 8), Bytes(4, 0)));
  const std::string mapType2 = file("map2.tga", TgaFile(tgaHeader(2, 1, 24), Bytes(12, 0)));
  const std::string sixteen = file("sixteen.tga", TgaFile(tgaHeader(2, 0, 16), Bytes(8, 0)));
  const std::string cutPixels = file("cut.tga", Bytes(tga.begin(), tga.end() - 1));
  // A bare header that announces an image ID of 20 bytes; its other fields are acceptable, so the
  // missing ID is what stops the reader.
  Bytes shortId = TgaHeaderBytes(tgaHeader(2, 0, 24));
  shortId[0] = 20;
  const std::string cutId = file("id.tga", shortId);
  // One run of 3 pixels leaves the fourth pixel of the 2 x 2 image without data.
  const std::string packetsEnd = file("packets.tga", TgaFile(packed, TgaRun(3, {1, 2, 3}, 24)));
  // Wider than any driver takes, which is no reason to refuse it: the
  // messages are those of any other TGA.
  TgaHeader wide = tgaHeader(2, 0, 24);
  wide.width = 65535;
  wide.height = 1;
  // The row needs 65535 x 3 = 196605 bytes and gets 3000.
  const std::string wideCut = file("wide.tga", TgaFile(wide, Bytes(3 * 1000, 9)));
  TgaHeader widePacked = wide;
  widePacked.imageType = 10;
  const std::string wideRuns =
      file("wideruns.tga", TgaFile(widePacked, TgaRun(128, {1, 2, 3}, 24)));
  const std::string missingBmp = folder.Path("missing.bmp");
  // A file header of 14 bytes and the smallest accepted info header of 40 need 54 bytes, so this
  // ends inside the headers.
  const std::string bmpHeaderCut = file("header.bmp", Bytes(40, 0));
  const std::string bmpPalette = file("palette.bmp", BmpFile(withPalette, Bytes(12, 0), {}));
  const std::string bmpData = file("data.bmp", BmpFile(bmpHeader(24, 0, 2), {}, Bytes(20, 0)));
  const std::string bmpSmall = file("small.bmp", BmpFile(tooSmall, {}, bmpRows));
  // ReadBmpHeader judges depth and compression before it works out any sizes, so these two are
  // refused as unsupported although their rows are whole.
  const std::string bmp8 = file("eight.bmp", BmpFile(bmpHeader(8, 0, 2), {}, bmpRows));
  const std::string bmpRle = file("rle.bmp", BmpFile(bmpHeader(24, 1, 2), {}, bmpRows));
  const std::string missingJpg = folder.Path("missing.jpg");
  const std::string textJpg = file("text.jpg", Bytes{'h', 'e', 'l', 'l', 'o'});
  const std::string cmykJpg = file("cmyk.jpg", JpegFile(8, 8, JpegKind::Cmyk, Bytes(256, 7)));
  const std::string folderJpg = folder.Path("folder.jpg");

  const std::string onlyTrueColour = ". Only 24 and 32bit TGA supported.";
  const std::string onlyUncompressed =
      "Error reading bitmap: only uncompressed 24 bit bitmaps are supported";
  // The expected texts contain the paths built above. Captions do not follow the format: a cut TGA
  // resource, and the JPG failures other than a missing resource, come under "BMP Unit". Rows
  // marked true name resources, not files in the scratch folder.
  const Case cases[] = {
      {"TGA file missing", LoadTGATexture, missingTga, false, "File not found  - " + missingTga,
       "TGA Texture"},
      {"TGA grey", LoadTGATexture, grey, false, "Couldn't load " + quoted(grey) + onlyTrueColour,
       "TGA File Error"},
      {"TGA colour-mapped", LoadTGATexture, mapped, false,
       "Couldn't load " + quoted(mapped) + onlyTrueColour, "TGA File Error"},
      {"TGA type 2 with a colour map", LoadTGATexture, mapType2, false,
       "Couldn't load " + quoted(mapType2) + ". Colormapped TGA files not supported.",
       "TGA File Error"},
      {"TGA 16 bit", LoadTGATexture, sixteen, false,
       "Couldn't load " + quoted(sixteen) + ". Only 24 and 32 bit TGA files supported.",
       "TGA File Error"},
      {"TGA pixels cut short", LoadTGATexture, cutPixels, false,
       "Couldn't read file " + quoted(cutPixels) + ".", "TGA File Error"},
      {"TGA image ID cut short", LoadTGATexture, cutId, false,
       "Couldn't read file " + quoted(cutId) + ".", "TGA File Error"},
      {"TGA packets end early", LoadTGATexture, packetsEnd, false,
       "Couldn't read file " + quoted(packetsEnd) + ".", "TGA File Error"},
      {"TGA 65535 x 1, pixels cut short", LoadTGATexture, wideCut, false,
       "Couldn't read file " + quoted(wideCut) + ".", "TGA File Error"},
      {"TGA 65535 x 1, packets end early", LoadTGATexture, wideRuns, false,
       "Couldn't read file " + quoted(wideRuns) + ".", "TGA File Error"},
      {"TGA resource missing", LoadTGATexture, "nothere.tga", true,
       "File not found in resource - nothere.tga", "TGA Texture"},
      {"TGA resource name without a dot", LoadTGATexture, "font", true,
       "File not found in resource - font", "TGA Texture"},
      {"TGA resource cut short", LoadTGATexture, "broken.tga", true,
       "Unable to read from resource - broken.tga", "BMP Unit"},
      {"TGA resource grey", LoadTGATexture, "grey.tga", true,
       "Couldn't load \"grey.tga\"" + onlyTrueColour, "TGA File Error"},

      {"BMP file missing", LoadBMPTexture, missingBmp, false, "Error opening " + missingBmp,
       "BMP Unit"},
      {"BMP headers cut short", LoadBMPTexture, bmpHeaderCut, false, "Error reading bitmap header",
       "BMP Unit"},
      {"BMP palette cut short", LoadBMPTexture, bmpPalette, false, "Error reading palette",
       "BMP Unit"},
      {"BMP pixels cut short", LoadBMPTexture, bmpData, false, "Error reading bitmap data",
       "BMP Unit"},
      {"BMP image size too small", LoadBMPTexture, bmpSmall, false, "Error reading bitmap data",
       "BMP Unit"},
      {"BMP 8 bit", LoadBMPTexture, bmp8, false, onlyUncompressed, "BMP Unit"},
      {"BMP compressed", LoadBMPTexture, bmpRle, false, onlyUncompressed, "BMP Unit"},
      {"BMP resource missing", LoadBMPTexture, "nothere.bmp", true,
       "File not found in resource - nothere.bmp", "BMP Texture"},
      {"BMP resource name without a dot", LoadBMPTexture, "font", true,
       "File not found in resource - font", "BMP Texture"},
      {"BMP resource cut short", LoadBMPTexture, "broken.bmp", true,
       "Unable to read from resource - broken.bmp", "BMP Unit"},

      {"JPG file missing", LoadJPGTexture, missingJpg, false,
       "Couldn't load JPG - " + quoted(missingJpg), "BMP Unit"},
      {"JPG unreadable", LoadJPGTexture, folderJpg, false,
       "Couldn't load JPG - " + quoted(folderJpg), "BMP Unit"},
      {"JPG plain text", LoadJPGTexture, textJpg, false, "Couldn't load JPG - " + quoted(textJpg),
       "BMP Unit"},
      {"JPG CMYK", LoadJPGTexture, cmykJpg, false, "Couldn't load JPG - " + quoted(cmykJpg),
       "BMP Unit"},
      {"JPG resource missing", LoadJPGTexture, "nothere.jpg", true,
       "File not found in resource - nothere.jpg", "JPG Texture"},
      {"JPG resource name without a dot", LoadJPGTexture, "font", true,
       "File not found in resource - font", "JPG Texture"},
      {"JPG resource not a JPEG", LoadJPGTexture, "broken.jpg", true,
       "Couldn't load JPG Resource - \"broken.jpg\"", "BMP Unit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // ASSERT_EQ returns from the function it stands in. Inside this lambda that ends one case
    // before shown[0] is read from an empty list, and the loop goes on with the next.
    [&] {
      MessageRecorder messages;
      std::uint32_t texture = kUntouched;
      EXPECT_FALSE(c.reader(c.fileName, texture, c.fromResource, kMag, kMin, false));
      EXPECT_EQ(texture, kUntouched);
      ASSERT_EQ(messages.shown.size(), 1u);
      EXPECT_EQ(messages.shown[0].text, c.text);
      EXPECT_EQ(messages.shown[0].caption, c.caption);
      EXPECT_EQ(messages.shown[0].icon, MessageIcon::None);
    }();
  }
}

// The extension picks the reader; a missing file shows which one ran. The
// names are handed over as they are, relative to the current directory, so
// that the short ones are short: ".tga" has four characters and reaches the
// TGA reader, "tga" and "" have fewer and never match.
TEST(LoadTexture, PicksTheReaderByTheLastFourCharacters)
{
  ScratchFolder folder;
  // Nothing is written into this folder, so once it is the current directory a chosen reader has
  // to report a missing file. Declared after the folder, it is destroyed before it.
  const CurrentDirectory inside(folder.Path(""));
  struct Case {
    const char* name;
    const char* caption; // nullptr: no reader runs and nothing is shown
  };
  // clang-format off
  const Case cases[] = {
      {"FONT.TGA", "TGA Texture"}, {"font.Tga", "TGA Texture"},   {"font.tga", "TGA Texture"},
      {".tga", "TGA Texture"},     {"photo.JPG", "BMP Unit"},     {"photo.jpg", "BMP Unit"},
      {"paint.bmp", "BMP Unit"},   {"paint.BmP", "BMP Unit"},     {"font.tga.bak", nullptr},
      {"font.jpeg", nullptr},      {"font", nullptr},             {"tga", nullptr},
      {"font.tgab", nullptr},      {"fonttga", nullptr},          {"", nullptr},
      {"a.t", nullptr},            {"bmp", nullptr},              {"jpg", nullptr},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.name + "\"");
    [&] {
      MessageRecorder messages;
      std::uint32_t texture = kUntouched;
      LoadTexture(c.name, texture, false, kMag, kMin, false);
      EXPECT_EQ(texture, kUntouched);
      if (!c.caption) {
        EXPECT_TRUE(messages.shown.empty());
        return;
      }
      ASSERT_EQ(messages.shown.size(), 1u);
      EXPECT_EQ(messages.shown[0].caption, c.caption);
      // The name must appear just as it was given: a message with "font.tga" for "FONT.TGA" would
      // fail, although the choice of reader ignores case.
      EXPECT_NE(messages.shown[0].text.find(c.name), std::string::npos);
    }();
  }
}

// A TGA file that is there but cannot be opened or read, or that is shorter
// than its header, shows nothing: the input/output error passes through
// LoadTexture to its caller.
TEST(LoadTexture, RaisesTheInputOutputErrorOfATgaFile)
{
  ScratchFolder folder;
  const Bytes tga = TgaImage(2, 2, 24, Pattern(2, 2));
  struct Case {
    const char* name;
    std::string fileName;
    int errorCode;
    const char* message;
  };
  // A read error no permission lifts, for root too.
  const std::string unreadable = folder.Path("unreadable.tga");
  const UnreadableFile readsFail(unreadable);
  // The header takes 18 bytes, so 10, 17 and 0 bytes all end inside it. A file cut after the
  // header fails differently, with a message, as the first test shows. The unreadable file is
  // checked by its error code alone.
  const Case cases[] = {
      {"header cut short", folder.Write("header.tga", Bytes(tga.begin(), tga.begin() + 10)),
       EInOutError::kEndOfFile, "Read beyond end of file"},
      {"header one byte short", folder.Write("seventeen.tga", Bytes(tga.begin(), tga.begin() + 17)),
       EInOutError::kEndOfFile, "Read beyond end of file"},
      {"empty file", folder.Write("empty.tga", {}), EInOutError::kEndOfFile,
       "Read beyond end of file"},
      {"header unreadable", unreadable, UnreadableFile::kReadError, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Where the read error could not be set up this case would prove nothing, so it is passed over
    // with a notice in the output.
    if (c.fileName == unreadable && !readsFail.Holds()) {
      std::cout << "[ SKIPPED  ] " << c.name << ": the system lets the file be read\n";
      continue;
    }
    MessageRecorder messages;
    std::uint32_t texture = kUntouched;
    try {
      LoadTexture(c.fileName, texture, false, kMag, kMin, false);
      // Reached only when LoadTexture returns normally. ADD_FAILURE records the failure without
      // throwing, so the checks after the catch still run.
      ADD_FAILURE() << "nothing raised";
    } catch (const EInOutError& error) {
      EXPECT_EQ(error.ErrorCode(), c.errorCode);
      if (c.message) {
        EXPECT_STREQ(error.what(), c.message);
      }
    }
    EXPECT_EQ(texture, kUntouched);
    EXPECT_TRUE(messages.shown.empty());
  }
}

// A JPEG whose header loads but whose decoding fails is not reported as "Couldn't load JPG": EJPEG
// passes through LoadTexture, as the input/output error does above.
TEST(LoadTexture, RaisesAJpegThatFailsWhileDecoding)
{
  ScratchFolder folder;
  // A second frame header before the end makes libjpeg stop once the header
  // has loaded.
  Bytes jpeg = JpegFile(8, 8, JpegKind::Grey, Bytes(64, 128));
  const JpegSegment frame = FindJpegSegment(jpeg, 0xC0);
  // 0xC0 marks the baseline frame header. With a size of 0 there would be nothing to repeat and
  // the JPEG would stay intact, so the test stops here.
  ASSERT_GT(frame.size, 0u);
  jpeg.insert(jpeg.end() - 2, jpeg.begin() + std::ptrdiff_t(frame.offset),
              jpeg.begin() + std::ptrdiff_t(frame.offset + frame.size));
  const std::string fileName = folder.Write("broken.jpg", jpeg);
  MessageRecorder messages;
  std::uint32_t texture = kUntouched;
  EXPECT_THROW(LoadTexture(fileName, texture, false, kMag, kMin, false), EJPEG);
  EXPECT_EQ(texture, kUntouched);
  EXPECT_TRUE(messages.shown.empty());
}
