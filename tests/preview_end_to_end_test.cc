// The options as the user meets them: --preview, --help, --version, and
// that a mistyped option never touches the exchange file.
#include <gtest/gtest.h>

#include "fake_host.h"
#include "xml_reader.h"

namespace {

const char kDrawing[] = "hd\r\n 0 0 100 0\r\n 0 10 50 60\r\n";

size_t count_named(const std::vector<XmlElement>& elements, const char* name) {
  size_t n = 0;
  for (const XmlElement& e : elements) n += e.name == name;
  return n;
}

TEST(PreviewOption, WritesThePictureAndLeavesTheExchangeFile) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--preview", "p.svg", "n4"},
        std::vector<std::string>{"n4", "--preview=p.svg"},
        std::vector<std::string>{"--preview", "p.svg", "--preview", "p.svg",
                                 "N4"}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    const HostRun run = run_host(kDrawing, args);
    EXPECT_EQ(run.exit_status, 0) << run.standard_error;
    EXPECT_EQ(run.standard_error, "");
    EXPECT_EQ(run.exchange_file, kDrawing);
    ASSERT_EQ(run.other_files, std::vector<std::string>{"p.svg"});
    std::string error;
    const auto elements = read_xml(run.other_file_bytes.at("p.svg"), &error);
    ASSERT_TRUE(elements) << error;
    EXPECT_EQ(count_named(*elements, "polygon"), 8u);
  }
}

TEST(PreviewOption, TheWordAfterItIsTheFileNameNeverASetting) {
  const HostRun run = run_host(kDrawing, {"--preview", "n3"});
  EXPECT_EQ(run.exit_status, 0) << run.standard_error;
  EXPECT_EQ(run.exchange_file, kDrawing);
  ASSERT_EQ(run.other_files, std::vector<std::string>{"n3"});
  const auto elements = read_xml(run.other_file_bytes.at("n3"));
  ASSERT_TRUE(elements);
  EXPECT_EQ(count_named(*elements, "polygon"), 40u);  // the default 20 bands
}

TEST(PreviewOption, ChecksRecordsAsARunDoes) {
  const std::string bad = " 0 0 100\r\n";
  const HostRun run = run_host(bad, {"--preview", "p.svg"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(run.standard_error.find("line 1"), std::string::npos);
  EXPECT_EQ(run.exchange_file, bad);
  EXPECT_TRUE(run.other_files.empty());
}

TEST(PreviewOption, NotesBandsLeftOut) {
  const HostRun run = run_host(" 0 inf 1 1\r\n 0 0 1 1\r\n", {"--preview", "p.svg", "n2"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_NE(run.standard_error.find("2 bands"), std::string::npos)
      << run.standard_error;
  EXPECT_EQ(std::count(run.standard_error.begin(), run.standard_error.end(), '\n'), 1);
}

TEST(Options, HelpAndVersionTouchNothing) {
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    const HostRun run = run_host(kDrawing, {"n0", option, "nx"});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.standard_error, "");
    EXPECT_EQ(run.exchange_file, kDrawing);
    EXPECT_TRUE(run.other_files.empty());
    if (std::string(option) == "--help") {
      for (const char* mention : {"sN", "eN", "nN", "hN", "5658198", "16777215",
                                  "--preview", "Exit status", "low", "red"})
        EXPECT_NE(run.standard_output.find(mention), std::string::npos) << mention;
    } else {
      EXPECT_EQ(run.standard_output.substr(0, 10), "gradbands ");
      EXPECT_GT(run.standard_output.size(), 12u);
    }
  }
}

TEST(Options, UnknownOrIncompleteOptionsAreUsageErrors) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--preveiw", "p.svg"},
        std::vector<std::string>{"--n5"}, std::vector<std::string>{"--preview"},
        std::vector<std::string>{"--preview="}, std::vector<std::string>{"--HELP"},
        std::vector<std::string>{"--preview", "jwc_temp.txt"},
        std::vector<std::string>{"--preview=./jwc_temp.txt"}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    const HostRun run = run_host(kDrawing, args);
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.standard_error.rfind("gradbands: ", 0), 0u);
    EXPECT_EQ(run.exchange_file, kDrawing);
    EXPECT_TRUE(run.other_files.empty());
  }
  // "--" without a letter after it is no option, and ignored as before.
  const HostRun run = run_host(kDrawing, {"--", "--5", "n2"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(std::count(run.exchange_file->begin(), run.exchange_file->end(), '\n'), 8);
}

}  // namespace
