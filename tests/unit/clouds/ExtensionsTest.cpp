/*
 * Checks how a blank-separated extension list is split into words and how a name is looked up in
 * it. The split cases fix which blanks yield empty words; the lookup cases then rely on the same
 * word boundaries, with ASCII case ignored. Both accept a null list, which behaves as an empty
 * one.
 */
#include "clouds/Extensions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Words count from 0 and each is followed by a blank, so the 513th is GL_EXT_word512 and a list of
// 600 ends at GL_EXT_word599.
std::string numberedList(int words)
{
  std::string list;
  for (int i = 0; i < words; ++i)
    list += "GL_EXT_word" + std::to_string(i) + " ";
  return list;
}

} // namespace

TEST(ExtensionList, SplitsOnBlanksOnly)
{
  struct Case {
    const char* name;
    const char* list;
    std::vector<std::string> words;
  };
  // Every blank ends a word, even an empty one, while what follows the last blank counts only if
  // it isn't empty. So "GL_A" with two trailing blanks gives "GL_A" from the first blank, "" from
  // the second, and nothing from the end.
  const Case cases[] = {
      {"two words", "GL_A GL_B", {"GL_A", "GL_B"}},
      {"trailing blank stores nothing more", "GL_A GL_B ", {"GL_A", "GL_B"}},
      {"double blank stores one empty word", "GL_A  GL_B", {"GL_A", "", "GL_B"}},
      {"leading blank stores an empty word", " GL_A", {"", "GL_A"}},
      {"two trailing blanks", "GL_A  ", {"GL_A", ""}},
      {"tabs and line ends belong to the word", "GL_A\tGL_B\nGL_C", {"GL_A\tGL_B\nGL_C"}},
      {"empty list", "", {}},
      {"null list", nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SplitExtensionList(c.list), c.words);
  }
}

TEST(ExtensionList, FindsWholeWordsWithoutRegardToAsciiCase)
{
  // The cases below keep pointers into this string, so it must outlive them and stay unmodified.
  const std::string fullList = numberedList(600);
  struct Case {
    const char* name;
    const char* list;
    std::string wanted;
    bool found;
  };
  // The bytes E9 and C9 differ by 0x20, just as ASCII letters of opposite case do, so folding that
  // bit without a letter check would wrongly match them.
  const Case cases[] = {
      {"capital P matches the driver's name", "GL_ARB_vertex_program GL_ARB_fragment_program",
       "GL_ARB_fragment_Program", true},
      {"lower-case list, upper-case name", "gl_arb_vertex_program", "GL_ARB_VERTEX_PROGRAM", true},
      {"a prefix is not the word", "GL_ARB_vertex_program", "GL_ARB_vertex", false},
      {"a longer name is not the word", "GL_ARB_vertex", "GL_ARB_vertex_program", false},
      {"first word", "GL_A GL_B", "GL_A", true},
      {"last word without a blank after it", "GL_A GL_B", "GL_B", true},
      {"last word with a blank after it", "GL_A GL_B ", "GL_B", true},
      {"neighbours of a double blank stay whole", "GL_A  GL_B", "GL_B", true},
      {"words around a double blank are not joined", "GL_A  GL_B", "GL_A GL_B", false},
      {"a tab does not end a word", "GL_A\tGL_B", "GL_B", false},
      {"empty list", "", "GL_ARB_vertex_program", false},
      {"null list", nullptr, "GL_ARB_vertex_program", false},
      {"bytes above 127 are not letters", "GL_\xE9", "gl_\xC9", false},
      {"bytes above 127 compare as they are", "GL_\xE9", "gl_\xE9", true},
      {"the 513th word", fullList.c_str(), "gl_ext_word512", true},
      {"the 600th word", fullList.c_str(), "GL_EXT_word599", true},
      {"past the last word", fullList.c_str(), "GL_EXT_word600", false},
      // The table's entries start empty, so an empty name finds a free one.
      {"empty name in a short list", "GL_A", "", true},
      {"empty name in a full table", fullList.c_str(), "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExtensionListed(c.list, c.wanted), c.found);
  }
}
