/*
 * Pins down the string, number and text-layout helpers with case tables whose entries sit at each
 * rule's edge: unit switches, digit counts, blank and missing values, multibyte characters.
 * Measurement depends on the fixed-advance font backend set in SetUp, which gives every glyph a
 * known width so sizes can be compared exactly. Where a helper returns no value, the tests expect
 * std::nullopt or an empty result instead of a failure.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "kestrel/core/additions/nsnumber_additions.h"
#include "kestrel/core/additions/nsstring_additions.h"
#include "kestrel/core/additions/nsstring_tvq_utilities.h"
#include "kestrel/core/codec/security_util.h"
#include "kestrel/core/models/model_value.h"
#include "platform/base/files.h"
#include "platform/base/sandbox.h"
#include "platform/ui/text/font.h"
#include "tests/support/fixture.h"

namespace {

namespace S = NSStringAdditions;
namespace U = NSStringTVQUtilities;

class StringAdditionsTest : public test::KestrelTest {
 protected:
  void SetUp() override {
    test::KestrelTest::SetUp();
    // Installed before any font is made, so every measurement in the tests uses the fixed glyph
    // widths.
    ui::setFontBackend(std::make_shared<ui::FixedAdvanceFontBackend>());
  }
};

TEST_F(StringAdditionsTest, CountAndByteSizeTexts) {
  struct Case {
    long long count;
    const char* text;
  };
  // Under 1000 the count is shown as is, negatives too; from 1000 it is divided by 1000 with one
  // decimal truncated, not rounded (1099 gives 1k, 1999 gives 1.9k), a zero decimal is dropped,
  // and no larger unit follows, so a million reads 1000k.
  for (auto c : std::initializer_list<Case>{{-5, "-5"}, {999, "999"}, {1000, "1k"}, {1099, "1k"}, {1100, "1.1k"},
                                            {1999, "1.9k"}, {20000, "20k"}, {123456, "123.4k"}, {1000000, "1000k"}}) {
    EXPECT_EQ(S::controlThousandCountWithCount(c.count), c.text) << c.count;
  }
  struct Size {
    long long bytes;
    const char* text;
  };
  // A unit holds up to and including 1024 of itself: 1024 bytes stays in bytes and 1025 becomes
  // 1.00 KB. TB is the last unit, so 2 to the 60th reads 1048576.00 TB.
  for (auto c : std::initializer_list<Size>{{0, "0.00 bytes"},
                                            {1024, "1024.00 bytes"},
                                            {1025, "1.00 KB"},
                                            {1536, "1.50 KB"},
                                            {1LL << 20, "1024.00 KB"},
                                            {(1LL << 20) + 1, "1.00 MB"},
                                            {1LL << 50, "1024.00 TB"},
                                            {1LL << 60, "1048576.00 TB"}}) {
    EXPECT_EQ(S::transformedValue(c.bytes), c.text) << c.bytes;
  }
}

TEST_F(StringAdditionsTest, Validations) {
  struct Case {
    const char* text;
    bool mobile;
  };
  // Eleven digits with the prefixes 138 and 147 pass, and so does a leading 0 before them; 174,
  // 154 and 128 fail, as do ten or twelve digits and a leading space.
  for (auto c : std::initializer_list<Case>{{"13812345678", true},
                                            {"013812345678", true},
                                            {"14712345678", true},
                                            {"17412345678", false},
                                            {"15412345678", false},
                                            {"12812345678", false},
                                            {"1381234567", false},
                                            {"138123456789", false},
                                            {" 13812345678", false}}) {
    EXPECT_EQ(S::validateMobile(c.text), c.mobile) << c.text;
  }
  // A tag after a plus, mixed case and a bracketed address as the domain pass; a domain without a
  // dot, a space in the name and empty text fail.
  EXPECT_TRUE(S::isEmail("Player.One+tag@Example.COM"));
  EXPECT_TRUE(S::isEmail("a@[127.0.0.1]"));
  EXPECT_FALSE(S::isEmail("a@b"));
  EXPECT_FALSE(S::isEmail("a b@example.com"));
  EXPECT_FALSE(S::isEmail(""));

  // Every character must be Chinese, and empty text does not qualify.
  EXPECT_TRUE(NSStringValid::isChinese("中文"));
  EXPECT_FALSE(NSStringValid::isChinese("中文a"));
  EXPECT_FALSE(NSStringValid::isChinese(""));

  // No value means no error: five digits pass, and so does text with letters and a space before
  // the digits; four digits or a leading zero give the format message and nineteen digits the
  // length message.
  EXPECT_EQ(NSStringCellHelper::qqError("12345"), std::nullopt);
  EXPECT_EQ(NSStringCellHelper::qqError("qq 10001"), std::nullopt);
  EXPECT_EQ(NSStringCellHelper::qqError("1234"), "非法QQ格式");
  EXPECT_EQ(NSStringCellHelper::qqError("01234"), "非法QQ格式");
  EXPECT_EQ(NSStringCellHelper::qqError("1234567890123456789"), "qq号太长!");
}

TEST_F(StringAdditionsTest, NullAndBlankChecks) {
  // stringIsEmpty counts no value, a value that is not text, and whitespace only, the ideographic
  // space and tab included, as empty; stringIsInvalid is stricter, flagging only no value or
  // non-text.
  EXPECT_TRUE(NSStringNull::stringIsEmpty(ModelValue()));
  EXPECT_TRUE(NSStringNull::stringIsEmpty(ModelValue::integer(3)));
  EXPECT_TRUE(NSStringNull::stringIsEmpty(ModelValue("   \n")));
  EXPECT_TRUE(NSStringNull::stringIsEmpty(ModelValue("\u3000\t")));
  EXPECT_FALSE(NSStringNull::stringIsEmpty(ModelValue(" x ")));
  EXPECT_FALSE(NSStringNull::stringIsInvalid(ModelValue("   \n")));
  EXPECT_TRUE(NSStringNull::stringIsInvalid(ModelValue()));
  EXPECT_TRUE(NSStringNull::stringIsInvalid(ModelValue::integer(0)));
  EXPECT_TRUE(NSStringNull::isValid("a"));
  EXPECT_FALSE(NSStringNull::isValid(" "));
  // Only the address with a scheme passes; one without a scheme, a mailto address and blank text
  // fail.
  EXPECT_TRUE(NSStringNull::isValidUrl("https://example.com/a?b=1"));
  EXPECT_FALSE(NSStringNull::isValidUrl("example.com/a"));
  EXPECT_FALSE(NSStringNull::isValidUrl("mailto:a@b.c"));
  EXPECT_FALSE(NSStringNull::isValidUrl("  "));
}

TEST_F(StringAdditionsTest, DigestsAndEncodings) {
  // The standard MD5 of the UTF-8 bytes of "中文".
  EXPECT_EQ(S::MD5Hash("中文"), "a7bac2239fcdcb3a067903d8077c4a07");
  EXPECT_EQ(S::base64String("中"), "5Lit");
  EXPECT_EQ(S::stringFromBase64String("5Lit"), "中");
  EXPECT_EQ(S::stringFromBase64String("/w=="), std::nullopt);  // 0xFF is no UTF-8

  std::string path = base::files::join(base::Sandbox::tmp(), "blocks.bin");
  std::string bytes(4096 * 2 + 17, 'k');  // more than one read block
  ASSERT_TRUE(base::files::writeAtomic(path, bytes));
  // The file is read in blocks, and the digest must equal the one over the same bytes held in
  // memory.
  EXPECT_EQ(S::stringWithMD5OfFile(path), S::MD5Hash(bytes));
  // A missing file gives no digest rather than a failure.
  EXPECT_EQ(S::stringWithMD5OfFile(path + ".missing"), std::nullopt);

  // Only letters, digits and the four marks ~ - . _ stay as they are; every other character is
  // percent-encoded, a multibyte one byte by byte of its UTF-8.
  EXPECT_EQ(U::encodeURL("a b!*'();:@&=+$,/?%#[]~-._中"),
            "a%20b%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D~-._%E4%B8%AD");
  // Keys in ascending order, each value as text.
  nlohmann::json parameters = {{"page", 2}, {"a", "x"}, {"flag", true}};
  // The URL, a space, then each parameter as key:value followed by a comma, in key order, with
  // true written as 1, and the whole string hashed.
  EXPECT_EQ(U::cacheKeyUrl("http://h/api", parameters),
            SecurityUtil::encryptMD5String("http://h/api a:x,flag:1,page:2,"));
}

TEST_F(StringAdditionsTest, PiecesGroupingAndTrimming) {
  // Pieces are whole characters, so the emoji stays one piece.
  EXPECT_EQ(S::separateString("12😀3"), (std::vector<std::string>{"1", "2", "😀", "3"}));
  EXPECT_TRUE(S::separateString("").empty());

  struct Case {
    const char* text;
    long step;
    int direction;
    const char* grouped;
  };
  // Direction 0 groups from the left and 1 from the right, with no leading comma when the length
  // divides evenly; direction 2 gives empty text and a step of 0 leaves the text unchanged.
  for (auto c : std::initializer_list<Case>{{"1234567", 3, 0, "123,456,7"},
                                            {"1234567", 3, 1, "1,234,567"},
                                            {"123456", 3, 1, "123,456"},
                                            {"12", 3, 0, "12"},
                                            {"1234", 3, 2, ""},
                                            {"1234", 0, 0, "1234"}}) {
    EXPECT_EQ(U::insertCharacter(c.text, ",", c.step, c.direction), c.grouped) << c.text << " " << c.step;
  }

  // The trim set is a predicate over code points, so the multibyte character is removed whole, and
  // a text made only of set characters trims to empty.
  auto space = [](char32_t ch) { return ch == U' ' || ch == U'中'; };
  EXPECT_EQ(S::stringByTrimmingLeftCharactersInSet(" 中a b ", space), "a b ");
  EXPECT_EQ(S::stringByTrimmingRightCharactersInSet(" a b中 ", space), " a b");
  EXPECT_EQ(S::stringByTrimmingLeftCharactersInSet("  ", space), "");
  EXPECT_EQ(S::stringByTrimmingRightCharactersInSet("  ", space), "");
}

TEST_F(StringAdditionsTest, HtmlFilter) {
  // Line breaks and closing paragraph tags become newlines, the non-breaking space entity a plain
  // space, and other tags vanish; attributes and a space inside a tag are tolerated.
  EXPECT_EQ(U::filterHtmlTag("a<br/>b</p>c&nbsp;<b>d</b>"), "a\nb\nc d");
  EXPECT_EQ(U::filterHtmlTag("<p class=\"x\">one<br >two</p>"), "one\ntwo\n");
}

TEST_F(StringAdditionsTest, Measurement) {
  ui::Font font = ui::Font::system(10);  // 5 points a Latin letter, 10 a CJK one, lines 12.5 high
  // Four letters at 5 points make 20; the 12.5-point line height is rounded up to 13.
  EXPECT_EQ(S::resizablesWithFontDefaultMaxWidth("abcd", font, 100), (ui::Size{20, 13}));
  // Wrapped at 10 points: two lines.
  EXPECT_EQ(S::resizablesWithFontDefaultMaxWidth("ab cd", font, 12), (ui::Size{10, 25}));
  // A word wider than the width is never reported wider than the width.
  EXPECT_LE(S::resizablesWithFontDefaultMaxWidth("abcdef", font, 12).width, 12);
  EXPECT_EQ(S::resizablesWithFontDefaultMaxWidth("", font, 100), (ui::Size{0, 0}));
  // The height given, 40, comes back as the height rather than the line height.
  EXPECT_EQ(S::resizablesWithFontDefaultMaxHeight("中文", font, 40), (ui::Size{20, 40}));
  // Three lines would be 37.5 points high, over the 30 allowed, so only two lines are counted.
  EXPECT_EQ(S::resizablesWithFont("ab cd ef", font, {12, 30}), (ui::Size{10, 25}));  // two lines fit
  ui::TextAttributes attributes;
  attributes.font = font;
  EXPECT_EQ(S::resizablesWithAttributes("abcd", attributes, 100), (ui::Size{20, 13}));
  // The newline forces two lines, and the wider one, three letters, sets the width at 15.
  EXPECT_EQ(U::sizeWithFontAdapted("ab\ncde", font), (ui::Size{15, 25}));
  EXPECT_EQ(U::sizeWithFont("ab cd", font, {12, 1000}), (ui::Size{10, 25}));
}

TEST_F(StringAdditionsTest, RandomNumbersStayInTheirRanges) {
  // Two hundred draws check that each range includes its minimum and excludes its maximum.
  for (int i = 0; i < 200; ++i) {
    double f = NSNumberAdditions::randomFloat();
    EXPECT_GE(f, 0);
    EXPECT_LT(f, 1);
    long long n = NSNumberAdditions::randomIntBetweenMin(3, 7);
    EXPECT_GE(n, 3);
    EXPECT_LT(n, 7);
    double g = NSNumberAdditions::randomFloatBetweenMin(-1, 1);
    EXPECT_GE(g, -1);
    EXPECT_LT(g, 1);
  }
}

TEST_F(StringAdditionsTest, HighlightsTheLastOccurrenceOfEachKey) {
  // The emoji takes two UTF-16 units, so the second "ab" starts at index 4; only that last
  // occurrence is coloured, and an absent key or an empty one colours nothing.
  auto text = NSAttributedStringAdditions::loadHighlightedAttributedStringWithText(
      "ab😀ab", ui::Color::red(), {"ab", "zz", ""});
  EXPECT_FALSE(text.attributesAt(0).color);
  ASSERT_TRUE(text.attributesAt(4).color);  // after the emoji's two UTF-16 units
  EXPECT_EQ(*text.attributesAt(5).color, ui::Color::red());
  EXPECT_EQ(text.effectiveRange(ui::TextAttribute::Color, 4), (base::Range{4, 2}));
}

}  // namespace
