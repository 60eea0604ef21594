// SPDX-License-Identifier: MIT
#include "addon/checks/detail/StyleCheck.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "addon/checks/detail/CaselessTree.h"
#include "tests/addon/checks/FindingCases.h"

using addon::packaging::AddonPackage;
using addon::packaging::AddonProperties;
using test::AddonUnderTest;
using test::documentXml;
using test::FindingCase;

namespace {

const std::string kKey = "-----BEGIN RSA PRIVATE KEY-----\nMIIE\n";
const std::string kCertificate = "-----BEGIN CERTIFICATE-----\nMIIE\n-----END CERTIFICATE-----\n";
constexpr std::size_t kMiB = 1u << 20;

void addFileOfTime(AddonUnderTest& addon, std::chrono::hours ahead) {
  const auto file = addon.diskFile("x");
  std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() + ahead);
  addon.change([&](AddonPackage& package) { package.addFiles({file.u16string()}, {u"late.m"}); });
}

void dropAllFiles(AddonUnderTest& addon) {
  for (const char16_t* document :
       {u"/metadata/applications.xml", u"/metadata/configuration.xml", u"/metadata/examples.xml"}) {
    addon.drop(document);
  }
  addon.change([](AddonPackage& package) {
    auto& model = package.logicalPackage();
    std::vector<std::string> names;
    model.visitParts("files/",
                     [&](opc::model::PartId part) { names.emplace_back(model.itemNameOf(part)); });
    for (const std::string& name : names)
      model.deletePart(opc::model::PartName::fromItemName(name));
  });
}

void addFolder(AddonUnderTest& addon, const std::u16string& path) {
  addon.change([&](AddonPackage& package) { package.addFolders({path}); });
}

constexpr FindingCase kCases[] = {
    {501, "NoDocument", [](AddonUnderTest& addon) { addon.drop(u"/metadata/license.xml"); }},
    {501, "NoText",
     [](AddonUnderTest& addon) {
       addon.replace(u"/metadata/license.xml",
                     documentXml("license", "<licenseText type=\"MIT\"> \n</licenseText>"));
     }},
    {502, "Summary",
     [](AddonUnderTest& addon) { addon.changeProperty(&AddonProperties::summary, u""); }},
    {502, "Description",
     [](AddonUnderTest& addon) { addon.changeProperty(&AddonProperties::description, u" "); }},
    {503, "Author",
     [](AddonUnderTest& addon) { addon.changeProperty(&AddonProperties::authorName, u""); }},
    {503, "Contact",
     [](AddonUnderTest& addon) { addon.changeProperty(&AddonProperties::authorContact, u""); }},
    {504, "None", [](AddonUnderTest& addon) { addon.drop(u"/metadata/primaryScreenShot.png"); }},
    {505, "Empty",
     [](AddonUnderTest& addon) { addon.changeProperty(&AddonProperties::GUID, u""); }},
    {505, "Short",
     [](AddonUnderTest& addon) { addon.changeProperty(&AddonProperties::GUID, u"6f0c1c1e-7d0e"); }},
    {505, "App",
     [](AddonUnderTest& addon) {
       addon.replace(u"/metadata/applications.xml",
                     documentXml("applications",
                                 "<application name=\"V\" guid=\"v\"><file>apps/"
                                 "viewer.m</file></application>"));
     }},
    {506, "OneNumber",
     [](AddonUnderTest& addon) {
       addon.drop(u"/metadata/revisionHistory.xml");
       addon.changeProperty(&AddonProperties::version, u"1");
     }},
    {506, "Word",
     [](AddonUnderTest& addon) {
       addon.drop(u"/metadata/revisionHistory.xml");
       addon.changeProperty(&AddonProperties::version, u"1.2-beta");
     }},
    {507, "Device", [](AddonUnderTest& addon) { addon.addFile(u"lib/Aux.m"); }},
    {507, "Character", [](AddonUnderTest& addon) { addon.addFile(u"lib/a:b.m"); }},
    {507, "FolderOnce",
     [](AddonUnderTest& addon) {
       addon.addFile(u"what?/a.m", "a");
       addon.addFile(u"what?/b.m", "b");
     }},
    {507, "EmptyFolder", [](AddonUnderTest& addon) { addFolder(addon, u"end."); }},
    {508, "File", [](AddonUnderTest& addon) { addon.addFile(u"lib/.DS_Store"); }},
    {508, "FolderOnce",
     [](AddonUnderTest& addon) {
       addon.addFile(u".svn/entries");
       addon.addFile(u".svn/wc.db");
     }},
    {508, "Manifest", [](AddonUnderTest& addon) { addon.addFile(u"kraddon.toml"); }},
    {509, "Environment", [](AddonUnderTest& addon) { addon.addFile(u"lib/.env"); }},
    {509, "KeyByName", [](AddonUnderTest& addon) { addon.addFile(u"id_rsa"); }},
    {509, "KeyByContent", [](AddonUnderTest& addon) { addon.addFile(u"server.PEM", kKey); }},
    {509, "KeyAfterCertificate",
     [](AddonUnderTest& addon) { addon.addFile(u"server.key", kCertificate + kKey); }},
    {510, "JustOver",
     [](AddonUnderTest& addon) { addon.addFile(u"large.dat", std::string(10 * kMiB + 1, 'x')); }},
    {511, "OnlyFolders", [](AddonUnderTest& addon) { dropAllFiles(addon); }},
    {512, "Thrice",
     [](AddonUnderTest& addon) {
       const std::string content(70'000, 'x');
       addon.addFile(u"a.dat", content);
       addon.addFile(u"b.dat", content);
       addon.addFile(u"c.dat", content);
     },
     2},
    {513, "TwoDays", [](AddonUnderTest& addon) { addFileOfTime(addon, std::chrono::hours(48)); }},
    {514, "Files", [](AddonUnderTest& addon) { addon.addFile(u"lib/F.m"); }},
    {514, "Folders", [](AddonUnderTest& addon) { addon.addFile(u"LIB/g.m"); }},
    {514, "FileAndFolder", [](AddonUnderTest& addon) { addFolder(addon, u"lib/F.M"); }},
    {514, "NotAscii",
     [](AddonUnderTest& addon) {
       addon.addFile(u"lib/\u00C4\u0416.m", "a");
       addon.addFile(u"lib/\u00E4\u0436.m", "b");
     }},
};

}  // namespace

std::span<const FindingCase> test::styleCases() {
  return kCases;
}

class StyleCheckOf : public testing::TestWithParam<FindingCase> {};

TEST_P(StyleCheckOf, ThisCausesItAlone) {
  test::expectOnly(GetParam());
}

INSTANTIATE_TEST_SUITE_P(StyleCheck, StyleCheckOf, testing::ValuesIn(kCases), test::nameOfCase);

struct Harmless {
  const char* name;
  void (*change)(AddonUnderTest& addon);
};

constexpr Harmless kHarmless[] = {
    {"ACertificate", [](AddonUnderTest& addon) { addon.addFile(u"ca.pem", kCertificate); }},
    {"AKeyInProse", [](AddonUnderTest& addon) { addon.addFile(u"keys.md", kKey); }},
    {"AFileOfExactlyTenMiB",
     [](AddonUnderTest& addon) { addon.addFile(u"large.dat", std::string(10 * kMiB, 'x')); }},
    {"SmallCopies",
     [](AddonUnderTest& addon) {
       addon.addFile(u"a.dat", std::string(65'536, 'x'));
       addon.addFile(u"b.dat", std::string(65'536, 'x'));
     }},
    {"LargeFilesOfOneSize",
     [](AddonUnderTest& addon) {
       addon.addFile(u"a.dat", std::string(70'000, 'x'));
       addon.addFile(u"b.dat", std::string(70'000, 'y'));
     }},
    {"ATimeWithinADay",
     [](AddonUnderTest& addon) { addFileOfTime(addon, std::chrono::hours(23)); }},
    {"ALongVersion",
     [](AddonUnderTest& addon) {
       addon.drop(u"/metadata/revisionHistory.xml");
       addon.changeProperty(&AddonProperties::version, u"2026.1.0.44");
     }},
};

class HarmlessToStyle : public testing::TestWithParam<Harmless> {};

TEST_P(HarmlessToStyle, HasNoFinding) {
  AddonUnderTest addon;
  GetParam().change(addon);

  const auto report = addon.check();

  EXPECT_THAT(report.findings(), testing::IsEmpty()) << test::describe(report);
}

INSTANTIATE_TEST_SUITE_P(StyleCheck, HarmlessToStyle, testing::ValuesIn(kHarmless),
                         [](const auto& test) { return test.param.name; });

TEST(StyleCheck, NoMoreFindingsAreKeptThanTheReportHasRoomFor) {
  AddonUnderTest addon;
  std::u16string path = u"aux";
  for (int i = 0; i < 2000; ++i) path += u"/aux";
  addFolder(addon, path);

  const auto report = addon.check();

  EXPECT_EQ(report.count(507), 2001u);
  EXPECT_EQ(report.findings().size(), opc::checks::Report::kMaxKept);
}

TEST(StyleCheck, FilesWithTheSameChecksumAreNotEqual) {
  // "plumless" and "buckeroo" have the same CRC-32, as have texts that begin with them and are
  // otherwise equal.
  AddonUnderTest addon;
  const std::string rest(70'000, 'x');
  addon.addFile(u"a.dat", "plumless" + rest);
  addon.addFile(u"b.dat", "buckeroo" + rest);

  const auto report = addon.check();

  EXPECT_EQ(report.count(512), 0u) << test::describe(report);
}

TEST(StyleCheck, AnUnreadableFileIsNotACopy) {
  AddonUnderTest addon;
  addon.addFile(u"a.dat", std::string(70'000, 'x'));
  addon.addFile(u"b.dat", std::string(70'000, 'x'));
  addon.damage("files/b.dat");

  const auto report = addon.check();

  EXPECT_THAT(report.findings(), testing::IsEmpty()) << test::describe(report);
}

TEST(StyleCheck, ACopyNamesTheFirstFile) {
  AddonUnderTest addon;
  addon.addFile(u"b.dat", std::string(70'000, 'x'));
  addon.addFile(u"a.dat", std::string(70'000, 'x'));

  const auto report = addon.check();

  ASSERT_EQ(report.findings().size(), 1u) << test::describe(report);
  EXPECT_EQ(report.findings().front().part, "b.dat");
  EXPECT_THAT(report.findings().front().message, testing::HasSubstr("'a.dat'"));
}

TEST(StyleCheck, SummaryAndDescriptionAreReportedSeparately) {
  AddonUnderTest addon;
  addon.drop(u"/metadata/addonProperties.xml");

  const auto report = addon.check();

  EXPECT_EQ(test::numbersIn(report), (std::set<std::uint16_t>{502, 503, 505}))
      << test::describe(report);
}

struct NameCase {
  const char* name;
  bool isPortable;
};

class PortableName : public testing::TestWithParam<NameCase> {};

TEST_P(PortableName, IsCheckedByTheRulesOfAllSystems) {
  EXPECT_EQ(addon::checks::detail::findPortabilityFault(GetParam().name).empty(),
            GetParam().isPortable)
      << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    StyleCheck, PortableName,
    testing::Values(NameCase{"a.m", true}, NameCase{"größe", true}, NameCase{".hidden", true},
                    NameCase{"console.m", true}, NameCase{"com10.m", true}, NameCase{"com0", true},
                    NameCase{"con", false}, NameCase{"NUL.tar.gz", false},
                    NameCase{"Lpt1 .txt", false}, NameCase{"com¹.m", false}, NameCase{"a.", false},
                    NameCase{"a ", false}, NameCase{"a<b", false}, NameCase{"a>b", false},
                    NameCase{"a:b", false}, NameCase{"a\"b", false}, NameCase{"a|b", false},
                    NameCase{"a?b", false}, NameCase{"a*b", false}, NameCase{"a\\b", false},
                    NameCase{"a\tb", false}, NameCase{"a\x7F", false}));

TEST(StyleCheck, ANameOf256BytesIsTooLong) {
  EXPECT_EQ(addon::checks::detail::findPortabilityFault(std::string(255, 'x')), "");
  EXPECT_NE(addon::checks::detail::findPortabilityFault(std::string(256, 'x')), "");
}

TEST(StyleCheck, CaseIsFoldedCharacterByCharacter) {
  EXPECT_EQ(addon::checks::detail::foldCase("ABC-z"), "abc-z");
  EXPECT_EQ(addon::checks::detail::foldCase("ÄΣЖ"), "äσж");
  EXPECT_EQ(addon::checks::detail::foldCase("\xF0\x90\x90\x80"), "\xF0\x90\x90\xA8");  // Deseret
  EXPECT_EQ(addon::checks::detail::foldCase("straße"), "straße");
}
