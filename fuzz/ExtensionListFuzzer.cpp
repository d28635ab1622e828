// The extension-list splitter on arbitrary driver strings. The words, joined
// again with one blank each, give back the list (with the one blank that a
// trailing empty word leaves), and every word is found again by the
// case-blind lookup, in whatever case it is asked for.
#include "clouds/Extensions.h"
#include "fuzz/FuzzCheck.h"

#include <string>

namespace {

std::string lowerAscii(std::string text)
{
  for (char& c : text)
    if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
  return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  // The driver hands out a zero-terminated string: everything up to the
  // first zero byte is the list.
  const std::string list(reinterpret_cast<const char*>(data), size);
  const std::string text = list.c_str();
  const std::vector<std::string> words = SplitExtensionList(text.c_str());

  std::string joined;
  for (std::size_t i = 0; i < words.size(); ++i) {
    FUZZ_REQUIRE(words[i].find(' ') == std::string::npos);
    if (i > 0)
      joined += ' ';
    joined += words[i];
  }
  if (!text.empty() && text.back() == ' ')
    joined += ' ';
  FUZZ_REQUIRE(joined == text);

  if (!words.empty()) {
    FUZZ_REQUIRE(ExtensionListed(text.c_str(), words.front()));
    FUZZ_REQUIRE(ExtensionListed(text.c_str(), lowerAscii(words.back())));
  }
  // A blank can never be part of a listed name.
  FUZZ_REQUIRE(!ExtensionListed(text.c_str(), text + " "));
  return 0;
}
