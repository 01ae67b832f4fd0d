// The options as the user meets them: --preview, --help, --version, and
// that a mistyped option never touches the exchange file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "fake_host.h"
#include "xml_reader.h"

namespace {

// The input most tests share: two segment records under an "hd" line, with CR LF line ends. A test
// hands it to run_host with the arguments to try, then judges the HostRun that comes back by its
// exit status, both outputs, the exchange file's bytes and the files left beside it. Many expected
// counts rest on there being two segments: n4 draws 8 polygons, the default 20 bands draw 40, and
// a real run writes two lines a band, so n2 gives 8 lines. A change here shifts all of these.
const char kDrawing[] = "hd\r\n 0 0 100 0\r\n 0 10 50 60\r\n";

// Counts elements of this name anywhere in the picture, so polygons of a magnified view would be
// added to the bands' own. The counts expected below hold because the bands of kDrawing are thick
// enough to get no such view.
size_t count_named(const std::vector<XmlElement>& elements, const char* name) {
  size_t n = 0;
  for (const XmlElement& e : elements) n += e.name == name;
  return n;
}

TEST(PreviewOption, WritesThePictureAndLeavesTheExchangeFile) {
  // The option is tried before and after the setting, and with its value as a word of its own and
  // after "=".
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--preview", "p.svg", "n4"},
        std::vector<std::string>{"n4", "--preview=p.svg"}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    const HostRun run = run_host(kDrawing, args);
    EXPECT_EQ(run.exit_status, 0) << run.standard_error;
    EXPECT_EQ(run.standard_error, "");
    // Compared byte for byte, CR LF included, so a dry run that rewrote the file with the same
    // records but other line ends would be caught too.
    EXPECT_EQ(run.exchange_file, kDrawing);
    // The whole list is compared, so a temporary file left behind fails as well. It must stop the
    // test here, since the at() below throws when the picture is missing.
    ASSERT_EQ(run.other_files, std::vector<std::string>{"p.svg"});
    std::string error;
    const auto elements = read_xml(run.other_file_bytes.at("p.svg"), &error);
    ASSERT_TRUE(elements) << error;
    // 2 segments of 4 bands each.
    EXPECT_EQ(count_named(*elements, "polygon"), 8u);
  }
}

// The summary line tells what the real run then does.
TEST(PreviewOption, SaysWhatTheRunWouldDo) {
  // Three segment records; "hd" and "lc1" are the 2 other lines the summary reports as dropped.
  const std::string drawing =
      "hd\r\n 0 0 100 0\r\nlc1\r\n 0 10 50 60\r\n 1 2 3 4\r\n";
  // The numbers divide evenly, so the summary needs no rounding: 120 / 8 is 15 units a band. A
  // colour keeps red in its low byte, so 255 is #ff0000 and 16515075 (0xfc0003) is #0300fc. Red
  // falls and blue rises by 252 over the 7 steps between 8 bands, 36 a step, so the last band gets
  // the end colour exactly and no note follows the summary.
  const std::vector<std::string> settings = {"n8", "h120", "s255", "e16515075"};
  const HostRun preview =
      run_host(drawing, with_args({"--preview", "p.svg"}, settings));
  const HostRun run = run_host(drawing, settings);
  ASSERT_EQ(run.exit_status, 0);
  // What the run wrote: 3 records of 8 bands, 15 units each, and its
  // first and last colour records.
  const std::string& out = *run.exchange_file;
  // Each band is two lines, its colour record and its corners.
  EXPECT_EQ(count_lines(out), 3u * 8 * 2);
  EXPECT_EQ(out.rfind("lc10 255\r\n", 0), 0u);
  // The search runs from the end, so this is the last band's colour record. The 5 skipped below is
  // the length of "lc10 ", and the number ends at the CR.
  const size_t last_color = out.rfind("lc10 ");
  const std::string last =
      out.substr(last_color + 5, out.find('\r', last_color) - last_color - 5);
  EXPECT_EQ(preview.exit_status, 0) << preview.standard_error;
  // The whole output is compared, so a note after the summary would fail too. The last colour is
  // put in from the real run's output, which ties the preview's words to what a run writes.
  EXPECT_EQ(without_cr(preview.standard_output),
            "3 line records -> 8 bands each, each band 15 units high, 120 in "
            "all, colours 255 (#ff0000) to " +
                last +
                " (#0300fc), steps blend, hanging down; 2 other lines "
                "dropped; picture in \"p.svg\"\n");
  // The comparison above shows only that preview and run agree on the number; this fixes the
  // number itself.
  EXPECT_EQ(last, "16515075");
}

// The summary's numbers read plainly: one band's height and the whole,
// six decimals at most, and which way the bands go.
TEST(PreviewOption, SummaryNumbers) {
  // A stop's band is its place along the steps between bands, counted from 1. With 20 bands the
  // middle of three stops falls at 1 + 19 / 2 = 10.5 and lands on band 11; with 11 bands, 20% and
  // 70% give bands 3 and 8. Mirrored, 7 bands ramp over the first 4, so the middle stop falls at 1
  // + 3 / 2 = 2.5, lands on band 3 and again on its mirror image, band 5. A height's sign sets
  // only the direction and is not shown in the number.
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"n3", "h1000"}, "each band 333.333333 units high, 1000 in all, col"},
      {{"n8", "h-300"}, "each band 37.5 units high, 300 in all, col"},
      {{"n8", "h-300"}, "steps blend, upward;"},
      {{"n1"}, "1 band each, each band 1000 units high"},
      {{"n2147483647"}, "each band 4.66e-07 units high, 1000 in all"},
      {{"n2000000000"}, "each band 5e-07 units high, 1000 in all"},
      {{"n1", "h1"}, "each band 1 unit high, 1 in all"},
      {{"n1", "h-1"}, "each band 1 unit high, 1 in all"},
      {{"n3", "h0.5"}, "each band 0 units high, 0 in all"},
      {{"n2", "s16777216", "e16777215"},
       "colours 16777216 (above #ffffff) to 16777215 (#ffffff)"},
      {{"n1", "s-1"}, "colours -1 (below #000000) to -1 (below #000000)"},
      {{"--perpendicular", "--colors=#ff0000,#00ff00,#0000ff"},
       "colours 255 (#ff0000) to 16711680 (#0000ff) through 3 stops (#ff0000 "
       "on band 1, #00ff00 on band 11, #0000ff on band 20), rgb blend, across "
       "the segments;"},
      {{"n5", "--mirror", "--reverse", "--ease=in-out", "s#000", "e#fff"},
       "colours 16777215 (#ffffff) to 0 (#000000) and back, rgb blend eased "
       "in-out, reversed, mirrored, hanging down;"},
      {{"n7", "--mirror", "--colors=red,lime,blue"},
       "colours 255 (#ff0000) to 16711680 (#0000ff) and back through 3 stops "
       "(#ff0000 on bands 1, 7, #00ff00 on bands 3, 5, #0000ff on band 4), "
       "rgb blend, mirrored,"},
      {{"n11", "--colors=red@20,blue@70"},
       "through 2 stops (#ff0000 on band 3, #0000ff on band 8)"},
      {{"n20", "--mirror"},
       "colours 5658198 (#565656) to 16316664 (#f8f8f8) "
       "and back, steps blend, mirrored, hanging down;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const HostRun run =
        run_host(kDrawing, with_args({"--preview", "p.svg"}, c.args));
    // n2147483647 is more than the disk holds: the dry run ends as the run.
    EXPECT_LE(run.exit_status, 1) << run.standard_error;
    // Checked whatever the exit status, since the summary must be printed even for a plan too
    // large to be written.
    EXPECT_THAT(run.standard_output, testing::HasSubstr(c.says));
  }
}

// The steps blend, whose steps are whole numbers, says where it falls
// short of the end colour; the other blends reach it.
TEST(PreviewOption, NotesStepsThatFallShort) {
  // The step is the difference divided by the bands less one, cut to a whole number. From 0x56
  // (86) to 255 over 20 bands that is 169 / 19, cut to 8, so the last band is 86 + 19 * 8 = 238,
  // #eeeeee: 17 short, more than a step, so it is noted. Mirrored, the same 20 bands ramp over 10:
  // 169 / 9 is cut to 18, and the middle reaches 248, only 7 short and less than a step, so
  // nothing is said. Over 200 bands the step is 0.
  const struct {
    std::vector<std::string> args;
    const char* note;  // empty: none
  } cases[] = {
      {{"n200"},
       "note: with 200 bands the steps are 0, so every band is #565656; "
       "--blend=rgb reaches #ffffff\n"},
      {{"n100", "s0", "e16777215"},
       "note: with 100 bands the steps end at #c6c6c6, short of #ffffff; "
       "--blend=rgb reaches #ffffff\n"},
      {{"n200", "--blend=rgb"}, ""},
      {{"n8", "s255", "e16515075"}, ""},
      {{"n1"}, ""},
      // One level short, less than a step: the steps' own rounding.
      {{"n3", "s0", "e255"}, ""},
      // Mirrored, the ramp ends on the middle band; reversed, it steps
      // toward the start colour.
      {{"n200", "--mirror"},
       "note: with 200 bands mirrored the steps turn back at #b9b9b9, short "
       "of #ffffff; --blend=rgb reaches #ffffff\n"},
      {{"n20", "--mirror"}, ""},
      {{"n200", "--reverse"},
       "note: with 200 bands the steps are 0, so every band is #ffffff; "
       "--blend=rgb reaches #565656\n"},
      {{"n20", "s0", "e255", "--reverse"}, ""},
      {{"n20"},
       "note: with 20 bands the steps end at #eeeeee, short of #ffffff; "
       "--blend=rgb reaches #ffffff\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const HostRun run =
        run_host(kDrawing, with_args({"--preview", "p.svg"}, c.args));
    EXPECT_EQ(run.exit_status, 0) << run.standard_error;
    const std::string out = without_cr(run.standard_output);
    // What follows the summary's line end must be the note and nothing else, so an empty note
    // means the summary is the only line.
    EXPECT_EQ(out.substr(out.find('\n') + 1), c.note);
  }
}

// Outside text in the summary is quoted like everywhere else: a line end
// in the picture's name cannot split the line.
TEST(PreviewOption, TheSummaryQuotesThePicturesName) {
  SKIP_ON_WINDOWS_BUILD("Windows names hold no control characters");
  // One line end and one other control character. In the expected text below, the line end is \x0a
  // and the "b" after it is the name's own letter, not a third digit.
  const HostRun run = run_host(kDrawing, {"--preview", "a\nb\x01.svg", "n1"});
  EXPECT_EQ(run.exit_status, 0) << run.standard_error;
  EXPECT_THAT(run.standard_output,
              testing::EndsWith("; picture in \"a\\x0ab\\x01.svg\"\n"));
  EXPECT_EQ(count_lines(run.standard_output), 1u);
}

// Standard output that cannot be written, and a preview named as a link
// to something that is no file, are failures that say so.
TEST(Options, StandardOutputThatCannotBeWrittenIsAFailure) {
  SKIP_ON_WINDOWS_BUILD("/dev/full and /dev/stdout are Linux's");
  // Writes to /dev/full fail with "No space left on device". In the shell command the second "sh"
  // fills $0, so "$@" is the program with its arguments, and exec puts the program in the shell's
  // place, so its own exit status is the one seen.
  HostOptions full;
  full.command = {"/bin/sh", "-c", "exec \"$@\" >/dev/full", "sh",
                  program_command().back()};
  // Only the first list spells out its type; the loop takes the element type from it, and the bare
  // lists after it are converted.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"},
        {"--version"},
        {"--preview", "p.svg", "n2"}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    const HostRun run = run_host(kDrawing, args, full);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_THAT(run.standard_error,
                testing::HasSubstr("could not be written to standard output "
                                   "(No space left on device)"));
    EXPECT_EQ(run.exchange_file, kDrawing);
  }
  // Here standard output is a pipe, so /dev/stdout leads to something that is no regular file.
  // Without pipefail the pipeline would end with cat's status, 0, and hide the program's failure;
  // bash is named because not every sh has that option.
  HostOptions pipe;
  pipe.command = {"/bin/bash", "-c", "set -o pipefail; \"$@\" | cat", "sh",
                  program_command().back()};
  const HostRun piped =
      run_host(kDrawing, {"--preview", "/dev/stdout", "n2"}, pipe);
  EXPECT_EQ(piped.exit_status, 1);
  EXPECT_THAT(piped.standard_error,
              testing::HasSubstr("the preview \"/dev/stdout\" is not a "
                                 "regular file"));
  // Neither the picture nor the summary may have gone down the pipe.
  EXPECT_EQ(piped.standard_output, "");
}

// A dry run makes the checks the run makes and ends as the run would,
// with the picture written all the same.
TEST(PreviewOption, PredictsTheRun) {
  HostOptions read_only;
  read_only.read_only_exchange_file = true;
  // Run as another user because root may write to a directory whatever its permission bits say,
  // and the case would then not fail as it must.
  HostOptions directory_not_writable;
  directory_not_writable.as_nobody = true;
  // The picture goes where it can be written.
  directory_not_writable.prepare = [](const std::string& dir) {
    const std::string pictures = dir + "/p.svg.d";
    // A subdirectory that the unprivileged user owns, so the picture can still be written after
    // the directory above it loses its write permission. 65534 is the usual id of "nobody" on
    // Linux.
    mkdir(pictures.c_str(), 0755);
    ASSERT_EQ(chown(pictures.c_str(), 65534, 65534), 0);
    chmod(dir.c_str(), 0555);
  };
  // Gives the write permission back once the run is over; without it, a user other than root could
  // not remove what the directory holds.
  directory_not_writable.check_after = [](const std::string& dir) {
    chmod(dir.c_str(), 0755);
  };
  const struct {
    const char* name;
    std::string input;
    HostOptions options;
    const char* says;
    std::string picture;
    bool posix_only;
  } cases[] = {
      {"read-only", kDrawing, read_only, "\"jwc_temp.txt\" is read-only",
       "p.svg", false},
      {"no line record",
       "hd\r\n",
       {},
       "there is no line record",
       "p.svg",
       false},
      {"directory not writable", kDrawing, directory_not_writable,
       "its directory is not writable (the file itself may be), so no new "
       "version can be made beside it; \"chmod u+w .\" allows it",
       "p.svg.d/p.svg", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.posix_only && testing_windows_build()) continue;
    // The real run comes first and sets what the dry run must match: exit status and error text.
    const HostRun plain = run_host(c.input, {"n4"}, c.options);
    if (plain.exit_status == 125) continue;  // cannot become "nobody" here
    // A copy, so that a hook of this test's own can be added without changing the case.
    HostOptions options = c.options;
    std::string picture;
    // The picture is read here because the hook is given the run's directory, and the third case's
    // picture lies in a subdirectory of it. The case's own hook is called first, not replaced,
    // since it restores the directory's permissions.
    options.check_after = [&](const std::string& dir) {
      if (c.options.check_after) c.options.check_after(dir);
      picture = read_bytes(dir + "/" + c.picture);
    };
    const HostRun preview =
        run_host(c.input, {"--preview", c.picture, "n4"}, options);
    EXPECT_EQ(preview.exit_status, plain.exit_status);
    // Without this, the comparison above would also hold if both runs wrongly succeeded.
    EXPECT_EQ(plain.exit_status, 1);
    EXPECT_THAT(plain.standard_error, testing::HasSubstr(c.says));
    // The texts must be equal in full, so the reason just found in the plain run's message is
    // proved for the preview as well.
    EXPECT_EQ(preview.standard_error, plain.standard_error);
    EXPECT_THAT(preview.standard_output,
                testing::HasSubstr("; picture in \"" + c.picture + "\""));
    EXPECT_EQ(preview.exchange_file, c.input);
    // The closing tag is the picture's end, so a file cut short would not pass.
    EXPECT_THAT(picture, testing::HasSubstr("</svg>"));
  }
}

// Settings read in part, by the settings' rules, are pointed out by a dry
// run; the run itself stays silent.
TEST(PreviewOption, NotesSettingsReadInPart) {
  // Three are read up to the first character that does not fit: the point in "h12.5", the letter O
  // in "n1O" and the x in "s0x565656". "e255" is read whole, and "N3" gets no note either.
  const std::vector<std::string> settings = {"h12.5", "n1O", "s0x565656",
                                             "e255", "N3"};
  const HostRun preview =
      run_host(kDrawing, with_args({"--preview", "p.svg"}, settings));
  EXPECT_EQ(preview.exit_status, 0) << preview.standard_error;
  const std::string out = without_cr(preview.standard_output);
  EXPECT_THAT(out, testing::HasSubstr("\nnote: \"h12.5\" was read as h12\n"));
  EXPECT_THAT(out, testing::HasSubstr("note: \"n1O\" was read as n1\n"));
  EXPECT_THAT(out, testing::HasSubstr("note: \"s0x565656\" was read as s0\n"));
  // The summary and three notes, so no other setting was remarked on.
  EXPECT_EQ(count_lines(out), 4u) << out;
  const HostRun run = run_host(kDrawing, settings);
  EXPECT_EQ(run.exit_status, 0);
  // Joined, so that one comparison shows both outputs are empty.
  EXPECT_EQ(run.standard_output + run.standard_error, "");
}

TEST(PreviewOption, NamesOutsideTheAnsiCodePageWork) {
  // Already in the directory: a name outside the ANSI code page must not
  // trouble the run's look at its neighbours.
  const std::string neighbour = "\xe5\x9b\xb3.txt";
  // The hook puts the neighbour in place before the run starts, and it is then expected among the
  // other files afterwards.
  HostOptions options;
  options.prepare = [&](const std::string& dir) {
    write_bytes(dir + "/" + neighbour, "x");
  };
  // "ｎ５" is fullwidth: no setting on any platform.
  for (const char* name :
       {"\xe3\x83\x97\xe3\x83\xac\xe3\x83\x93\xe3\x83\xa5\xe3\x83\xbc.svg",
        "apr\xc3\xa8s-\xc3\xa9t\xc3\xa9.svg"}) {
    SCOPED_TRACE(name);
    const HostRun run = run_host(
        kDrawing, {"--preview", name, "\xef\xbd\x8e\xef\xbc\x95"}, options);
    // The fullwidth argument is ignored, not refused; had it been read as n5, the count below
    // would be 10, not 40.
    EXPECT_EQ(run.exit_status, 0) << run.standard_error;
    std::vector<std::string> expected = {name, neighbour};
    // The picture's name may sort before or after the neighbour's, so the expected list is sorted
    // to match the order in which the files are listed.
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(run.other_files, expected);
    const auto elements = read_xml(run.other_file_bytes.at(name));
    ASSERT_TRUE(elements);
    EXPECT_EQ(count_named(*elements, "polygon"), 40u);  // still 20 bands
  }
}

// A preview named after a device or FIFO must not replace it with a file.
TEST(PreviewOption, ANameThatIsNotARegularFileIsRefused) {
  if (testing_windows_build())
    GTEST_SKIP() << "not for the Windows build under Wine: FIFOs are Linux's";
  HostOptions options;
  // An ASSERT that fails in here leaves only the hook, not the test, but the failure is still
  // recorded.
  options.prepare = [](const std::string& dir) {
    ASSERT_EQ(mkfifo((dir + "/p.svg").c_str(), 0644), 0);
  };
  options.check_after = [](const std::string& dir) {
    struct stat st {};
    // lstat looks at the name itself, so a link put in the FIFO's place would not pass for it.
    EXPECT_EQ(lstat((dir + "/p.svg").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO must stay a FIFO";
  };
  const HostRun run = run_host(kDrawing, {"--preview", "p.svg"}, options);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_THAT(
      run.standard_error,
      testing::HasSubstr("the preview \"p.svg\" is not a regular file"));
  EXPECT_EQ(run.exchange_file, kDrawing);
  // The FIFO itself is the one entry, so no temporary file was left beside it.
  EXPECT_EQ(run.other_files, std::vector<std::string>{"p.svg"});
}

// Taken as a setting, "n3" would give 6 polygons; 40 shows that it served as the file name only.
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
  // Three numbers where a segment record has four. The message must name the line, and no picture
  // may be left behind.
  const std::string bad = " 0 0 100\r\n";
  const HostRun run = run_host(bad, {"--preview", "p.svg"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_THAT(run.standard_error, testing::HasSubstr("line 1"));
  EXPECT_EQ(run.exchange_file, bad);
  EXPECT_TRUE(run.other_files.empty());
}

// End points far apart overflow the bands across them: refused by the
// preview as by the run, naming the record, before anything is written.
TEST(PreviewOption, RefusesBandsThatAreNotFinite) {
  const std::string drawing = " 0 0 1 1\r\n -1e308 0 1e308 1\r\n";
  for (const bool preview : {true, false}) {
    SCOPED_TRACE(preview);
    std::vector<std::string> args{"n2", "--perpendicular"};
    // Both passes use the same settings, so the refusal must read the same with and without the
    // preview.
    if (preview) args.insert(args.end(), {"--preview", "p.svg"});
    const HostRun run = run_host(drawing, args);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_THAT(run.standard_error,
                testing::HasSubstr("line 2 gives bands whose corners are "
                                   "beyond the numbers a drawing can hold"));
    EXPECT_EQ(run.exchange_file, drawing);
    EXPECT_TRUE(run.other_files.empty());
  }
  // Far apart but within reach: written.
  EXPECT_EQ(
      run_host(" -1e307 0 1e307 1\r\n", {"n2", "--perpendicular"}).exit_status,
      0);
}

TEST(Options, HelpAndVersionTouchNothing) {
  for (const char* option : {"--help", "--version", "/?", "-?", "?", "-h", "-H",
                             "-help", "/help", "/HELP", "-Help", "--HELP",
                             "--Version", "/version", "-version", "/Version"}) {
    SCOPED_TRACE(option);
    // Settings stand on both sides of the option: it must be found wherever it stands, and nothing
    // may be said about its neighbours.
    const HostRun run = run_host(kDrawing, {"n0", option, "nx"});
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(run.standard_error, "");
    EXPECT_EQ(run.exchange_file, kDrawing);
    EXPECT_TRUE(run.other_files.empty());
    // None of the help spellings contains a "v", so the letter tells the two kinds apart in either
    // case.
    if (std::string(option).find_first_of("vV") == std::string::npos) {
      for (const char* mention : {"sN", "eN", "nN", "hN", "5658198", "16777215",
                                  "--preview", "Exit status", "low", "red"})
        EXPECT_THAT(run.standard_output, testing::HasSubstr(mention));
    } else {
      EXPECT_THAT(run.standard_output, testing::StartsWith("gradbands "));
      // "gradbands " is 10 characters, so this asks for something after the name.
      EXPECT_GT(run.standard_output.size(), 12u);
    }
  }
}

TEST(Options, UnknownOrIncompleteOptionsAreUsageErrors) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--preveiw", "p.svg"},
        std::vector<std::string>{"--n5"}, std::vector<std::string>{"--preview"},
        std::vector<std::string>{"--preview="},
        std::vector<std::string>{"--help=x"},
        std::vector<std::string>{"--preview", "jwc_temp.txt"},
        std::vector<std::string>{"--preview", "p.svg", "--preview", "q.svg"},
        std::vector<std::string>{"--preview=p.svg", "--preview", "p.svg"},
        std::vector<std::string>{"--preview=./jwc_temp.txt"},
        std::vector<std::string>{"--show"},
        std::vector<std::string>{"/preview"},
        std::vector<std::string>{"-preview", "p.svg", "/PREVIEW", "q.svg"}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    const HostRun run = run_host(kDrawing, args);
    // Misuse of the command line ends with 2, while a file or record that cannot be handled ends
    // with 1.
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.standard_error.rfind("gradbands: ", 0), 0u);
    // The exchange file given as the picture, plainly or as "./jwc_temp.txt", must be refused
    // before a byte of it is replaced.
    EXPECT_EQ(run.exchange_file, kDrawing);
    EXPECT_TRUE(run.other_files.empty());
  }
  // "--" without a letter after it is no option, and ignored as before.
  const HostRun run = run_host(kDrawing, {"--", "--5", "n2"});
  EXPECT_EQ(run.exit_status, 0);
  // 2 segments, 2 bands, 2 lines a band: n2 was read although the words before it were ignored.
  EXPECT_EQ(count_lines(*run.exchange_file), 8u);
}

// The Windows spellings are the options themselves, with ":" or "=" before
// the value.
TEST(Options, WindowsSpellingsAreOptions) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"/preview", "p.svg", "n4"},
        std::vector<std::string>{"-preview", "p.svg", "n4"},
        std::vector<std::string>{"-PREVIEW", "p.svg", "n4"},
        std::vector<std::string>{"/Preview=p.svg", "n4"},
        std::vector<std::string>{"/preview:p.svg", "n4", "h500"},
        std::vector<std::string>{"-preview:p.svg", "n4"}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    const HostRun run = run_host(kDrawing, args);
    EXPECT_EQ(run.exit_status, 0) << run.standard_error;
    EXPECT_EQ(run.exchange_file, kDrawing);
    // Shows that the setting after the option was still read and not swallowed as part of its
    // value.
    EXPECT_THAT(run.standard_output, testing::HasSubstr("4 bands each"));
    EXPECT_EQ(run.other_files, std::vector<std::string>{"p.svg"});
  }
  // The colon and equals spellings, one value in small letters and one in capitals, must write the
  // same bytes.
  const HostRun colon = run_host(kDrawing, {"/blend:oklab", "n3"});
  const HostRun equals = run_host(kDrawing, {"--blend=OKLAB", "n3"});
  const HostRun steps = run_host(kDrawing, {"n3"});
  EXPECT_EQ(colon.exit_status, 0) << colon.standard_error;
  EXPECT_EQ(colon.exchange_file, equals.exchange_file);
  // Without this, the equality above would also hold if both spellings were ignored and fell back
  // to the steps blend.
  EXPECT_NE(colon.exchange_file, steps.exchange_file);
}

// An argument shaped like an option that is none would otherwise give the
// default colours or band count without a word; one that is not shaped
// like an option stays ignored.
TEST(Options, OptionShapedArgumentsAreNeverIgnored) {
  // Each refusal must name the cure: the option probably meant, or the setting without its dash.
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"-v"}, "did you mean --version?"},
      {{"-V"}, "did you mean --version?"},
      {{"/v"}, "did you mean --version?"},
      {{"/h"}, "did you mean /help or /?"},
      {{"/H"}, "did you mean /help or /?"},
      {{"/help:x"}, "--help takes no value"},
      {{"-s5", "n2"}, "settings are written without a dash: s5"},
      {{"n2", "/n7"}, "settings are written without a dash: n7"},
      {{"--blend", "rgb"}, "--blend needs its value after \"=\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const HostRun run = run_host(kDrawing, c.args);
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_THAT(run.standard_error, testing::HasSubstr(c.says));
    EXPECT_EQ(run.exchange_file, kDrawing);
    EXPECT_TRUE(run.other_files.empty());
  }
  // Words with no dash or slash, and a dash with no letter after it, are passed over. n2 still
  // counts, which gives the 8 lines below.
  const HostRun run = run_host(kDrawing, {"x5", "usage", "-5", "n2"});
  EXPECT_EQ(run.exit_status, 0) << run.standard_error;
  EXPECT_EQ(count_lines(*run.exchange_file), 2u * 2 * 2);
}

// "help" begins with h, the letter of the height setting, yet it must not pass as a height.
TEST(Options, ASettingThatIsAWordPointsToTheHelp) {
  const HostRun run = run_host(kDrawing, {"help"});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_THAT(run.standard_error,
              testing::HasSubstr("for the usage, run gradbands --help"));
  EXPECT_EQ(run.exchange_file, kDrawing);
}

TEST(PreviewOption, NamesWindowsReservesAreRefused) {
  if (!testing_windows_build())
    GTEST_SKIP() << "only Windows reserves these names";
  // Device names are refused in capitals or small letters and with an extension. The forbidden
  // characters are refused in a directory's part of the path as well as in the file's name.
  const struct {
    const char* name;
    const char* says;
  } cases[] = {
      {"NUL", "reserves its name for a device"},
      {"con.svg", "reserves its name for a device"},
      {"Com1.svg", "reserves its name for a device"},
      {"LPT9", "reserves its name for a device"},
      {"CONIN$", "reserves its name for a device"},
      {"conout$.svg", "reserves its name for a device"},
      {"COM\xc2\xb9.svg", "reserves its name for a device"},  // superscript 1
      {"lpt\xc2\xb2", "reserves its name for a device"},
      {"a?.svg", "none of the characters"},
      {"a<b.svg", "none of the characters"},
      {"sub/x|y.svg", "none of the characters"},
      {"a:b.svg", "none of the characters"},
      {"sub:x/p.svg", "none of the characters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_unchanged(run_host(kDrawing, {"--preview", c.name}), 1, kDrawing,
                     c.says);
  }
  // 255 characters in a name, the temporary file's 21 included.
  const std::string longest = std::string(230, 'p') + ".svg";
  const HostRun fits = run_host(kDrawing, {"--preview", longest});
  EXPECT_EQ(fits.exit_status, 0) << fits.standard_error;
  EXPECT_EQ(fits.other_files, std::vector<std::string>{longest});
  expect_unchanged(run_host(kDrawing, {"--preview", "p" + longest}), 1,
                   kDrawing,
                   "its name is longer than the system allows (234 characters");
}

// --show starts the system's opener on the picture, and a missing one is
// only a note.
TEST(PreviewOption, ShowOpensThePicture) {
  if (testing_windows_build())
    GTEST_SKIP() << "not for the Windows build under Wine: the opener is a "
                    "shell script";
  const ScopedTempDir bin;
  const std::string opened = bin / "opened";
  write_bytes(bin / "xdg-open",
              "#!/bin/sh\nprintf '%s' \"$1\" > '" + opened + "'\n");
  chmod((bin / "xdg-open").c_str(), 0755);
  HostOptions options;
  // PATH holds only this directory, so the script is the one xdg-open that can be found and no
  // real viewer starts.
  options.command = {"env", "PATH=" + bin.path(), program_command().back()};
  const HostRun run =
      run_host(kDrawing, {"--preview", "p.svg", "--show"}, options);
  EXPECT_EQ(run.exit_status, 0) << run.standard_error;
  EXPECT_EQ(run.standard_error, "");
  // The program need not wait for the opener to finish, so the file is polled, 100 times 50 ms or
  // about 5 seconds at most.
  for (int i = 0; i < 100 && read_bytes(opened).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(read_bytes(opened), "p.svg");

  // An opener that finds no viewer fails: said in a note.
  write_bytes(bin / "xdg-open", "#!/bin/sh\nexit 3\n");
  const HostRun failed =
      run_host(kDrawing, {"--preview", "p.svg", "--show"}, options);
  // The picture was written, so a failing viewer does not change the exit status; it only adds a
  // note.
  EXPECT_EQ(failed.exit_status, 0);
  EXPECT_THAT(failed.standard_error,
              testing::HasSubstr("no viewer could be started: xdg-open "
                                 "failed (exit status 3)"));

  // An empty directory as the whole PATH: there is no opener to be found at all.
  const ScopedTempDir empty;
  options.command = {"env", "PATH=" + empty.path(), program_command().back()};
  const HostRun unopened =
      run_host(kDrawing, {"--preview", "p.svg", "--show"}, options);
  EXPECT_EQ(unopened.exit_status, 0);
  EXPECT_THAT(unopened.standard_error,
              testing::HasSubstr("no viewer could be started"));
  // One note and no further message, for instance from a shell that could not find the command.
  EXPECT_EQ(count_lines(unopened.standard_error), 1u);
  EXPECT_THAT(unopened.standard_output, testing::HasSubstr("20 bands each"));
}

}  // namespace
