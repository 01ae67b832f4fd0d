// Between the read and the rename: a file changed meanwhile, a temporary
// file that cannot be removed, owners and attributes carried over, and
// the failures of locking, closing and creating threads, end to end.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "fake_host.h"

namespace fs = std::filesystem;

namespace {

#define SKIP_WITHOUT(tool)                                             \
  do {                                                                 \
    if (!have_tool(tool)) GTEST_SKIP() << tool << " is not installed"; \
  } while (0)

using testing::HasSubstr;

std::string records(int count) {
  std::string text = "hq\r\n";
  for (int i = 0; i < count; ++i)
    text += " " + std::to_string(i) + " 2 3 " + std::to_string(i % 7) + "\r\n";
  return text;
}

// Waits until the run has made its temporary file.
void wait_for_temp_file(const std::string& dir) {
  for (int i = 0; i < 10000; ++i) {
    for (const std::string& name : directory_names(dir))
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0)
        return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// A change made after the read, while the new version is being finished
// (the permission call is held up for a second), is never overwritten.
TEST(ChangedAfterTheRead, StopsAndKeepsTheChange) {
  SKIP_ON_WINDOWS_BUILD("strace traces Linux processes");
  SKIP_WITHOUT("strace");
  const std::string original = records(50);
  const struct {
    const char* name;
    std::function<void(const std::string&)> change;
    std::function<void(const std::string&)> check;
  } cases[] = {
      {"a record appended",
       [](const std::string& path) {
         write_bytes(path, read_bytes(path) + " 1 2 3 4\r\n");
       },
       [&](const std::string& path) {
         EXPECT_EQ(read_bytes(path), original + " 1 2 3 4\r\n");
       }},
      // Its modification time put back as it was: only the status-change
      // time, which no program can set, still shows the edit.
      {"a same-size edit with its time set back",
       [](const std::string& path) {
         struct stat before {};
         ASSERT_EQ(stat(path.c_str(), &before), 0);
         std::string bytes = read_bytes(path);
         bytes[bytes.size() - 3] = '9';
         write_bytes(path, bytes);
         const timespec times[2] = {before.st_atim, before.st_mtim};
         ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
       },
       [&](const std::string& path) {
         EXPECT_EQ(read_bytes(path).substr(original.size() - 3), "9\r\n");
       }},
      {"swapped for a FIFO",
       [](const std::string& path) {
         fs::remove(path);
         ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
       },
       [](const std::string& path) {
         EXPECT_EQ(fs::symlink_status(path).type(), fs::file_type::fifo);
       }},
      {"swapped for a link",
       [](const std::string& path) {
         write_bytes(path + ".other", "other\r\n");
         fs::remove(path);
         fs::create_symlink("jwc_temp.txt.other", path);
       },
       [](const std::string& path) {
         EXPECT_TRUE(fs::is_symlink(path));
         EXPECT_EQ(read_bytes(path), "other\r\n");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HostOptions options;
    options.prefix = strace_injecting(
        std::vector<std::string>{"fchmod:delay_enter=1000000"});
    options.while_running = [&](const std::string& dir) {
      wait_for_temp_file(dir);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      c.change(dir + "/jwc_temp.txt");
    };
    options.check_after = [&](const std::string& dir) {
      c.check(dir + "/jwc_temp.txt");
      fs::remove(dir + "/jwc_temp.txt");
      fs::remove(dir + "/jwc_temp.txt.other");
    };
    const HostRun run = run_host(original, {}, options);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_THAT(run.standard_error,
                HasSubstr("changed while it was being read"));
    EXPECT_THAT(run.other_files, testing::IsEmpty());
  }
}

// A file system whose timestamps count whole seconds, made for the test:
// ext4 with 128-byte inodes on a loop device. `why` says what is missing
// when it cannot be had.
struct CoarseTimestampDisk {
  CoarseTimestampDisk() {
    if (geteuid() != 0) {
      why = "mounting a loop device needs root";
      return;
    }
    if (!have_tool("mkfs.ext4") || !have_tool("mount")) {
      why = "mkfs.ext4 or mount is not installed";
      return;
    }
    const std::string image = scratch / "disk.img";
    mount_point = scratch / "disk";
    fs::create_directory(mount_point);
    const std::string make = "truncate -s 64M " + image +
                             " && mkfs.ext4 -q -F -I 128 " + image +
                             " >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) {
      why = "mkfs.ext4 -I 128 failed";
      return;
    }
    mounted = std::system(("mount -o loop " + image + " " + mount_point +
                           " >/dev/null 2>&1")
                              .c_str()) == 0;
    if (!mounted) why = "no loop device can be mounted here";
  }
  ~CoarseTimestampDisk() {
    if (mounted) std::system(("umount " + mount_point).c_str());
  }
  CoarseTimestampDisk(const CoarseTimestampDisk&) = delete;
  CoarseTimestampDisk& operator=(const CoarseTimestampDisk&) = delete;

  ScopedTempDir scratch;
  std::string mount_point;
  bool mounted = false;
  std::string why;
};

// With whole-second times a same-size edit in place keeps the file's
// stamp: the bytes show it.
TEST(ChangedAfterTheRead, ASameSizeEditOnCoarseTimestamps) {
  SKIP_ON_WINDOWS_BUILD("a Linux file system on a loop device");
  SKIP_WITHOUT("strace");
  const CoarseTimestampDisk disk;
  if (!disk.mounted) GTEST_SKIP() << disk.why;
  const std::string dir = disk.mount_point + "/host";
  fs::create_directory(dir);
  const std::string path = dir + "/jwc_temp.txt";
  const std::string original = records(2000);
  std::string edited = original;
  edited[edited.size() - 3] = '9';
  const std::optional<std::string> converted =
      run_host(original, {}).exchange_file;
  for (const bool edit : {true, false}) {
    SCOPED_TRACE(edit ? "edited" : "not edited");
    // The edit must come within the second the file was written in, or its
    // time alone would show it: start just after a second begins, and try
    // again when the run was too slow for that.
    bool same_second = false;
    for (int attempt = 0; attempt < 5 && !same_second; ++attempt) {
      const auto now = std::chrono::system_clock::now().time_since_epoch();
      std::this_thread::sleep_for(std::chrono::seconds(1) -
                                  (now % std::chrono::seconds(1)) +
                                  std::chrono::milliseconds(10));
      write_bytes(path, original);
      struct stat before {};
      ASSERT_EQ(stat(path.c_str(), &before), 0);
      ASSERT_EQ(before.st_mtim.tv_nsec, 0) << "the times are not coarse";
      HostOptions options;
      options.prefix = strace_injecting(
          std::vector<std::string>{"fchmod:delay_enter=300000"});
      options.while_running = [&](const std::string& in) {
        if (!edit) return;
        wait_for_temp_file(in);
        // In place, as another program would.
        std::string bytes = read_bytes(path);
        bytes[bytes.size() - 3] = '9';
        write_bytes(path, bytes);
        struct stat edited_stat {};
        same_second = stat(path.c_str(), &edited_stat) == 0 &&
                      edited_stat.st_mtim.tv_sec == before.st_mtim.tv_sec;
      };
      const HostRun run = run_in_dir(dir, program_command(), options);
      if (edit && !same_second) continue;
      same_second = true;
      if (edit) {
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_THAT(run.standard_error,
                    HasSubstr("changed while it was being read"));
        EXPECT_EQ(read_bytes(path), edited) << "the edit is kept";
      } else {
        EXPECT_EQ(run.exit_status, 0) << run.standard_error;
        EXPECT_TRUE(read_bytes(path) == converted) << "not the conversion";
      }
      EXPECT_EQ(directory_names(dir), std::vector<std::string>{"jwc_temp.txt"});
    }
    EXPECT_TRUE(same_second) << "no edit came within the second";
  }
}

// When the temporary file cannot be removed after a failure, the message
// names it and its size.
TEST(LeftBehind, ATemporaryFileThatStaysIsNamed) {
  SKIP_ON_WINDOWS_BUILD("strace traces Linux processes");
  SKIP_WITHOUT("strace");
  const std::string original = records(300);
  HostOptions options;
  options.prefix = strace_injecting(
      std::vector<std::string>{"fchmod:error=EIO", "unlink:error=EPERM"});
  const HostRun run = run_host(original, {}, options);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.exchange_file, original);
  ASSERT_EQ(run.other_files.size(), 1u);
  const std::string& temp = run.other_files[0];
  EXPECT_THAT(run.standard_error, HasSubstr("\"jwc_temp.txt."));
  EXPECT_THAT(run.standard_error, HasSubstr(temp.substr(13) + "\" ("));
  EXPECT_THAT(run.standard_error,
              HasSubstr("could not be removed (Operation not permitted)"));
  EXPECT_THAT(run.standard_error, HasSubstr(" kB)"));
  EXPECT_EQ(count_lines(run.standard_error), 1u);
}

TEST(LeftBehind, AnAppendOnlyDirectory) {
  SKIP_ON_WINDOWS_BUILD("chattr is Linux's");
  SKIP_WITHOUT("chattr");
  if (geteuid() != 0) GTEST_SKIP() << "chattr +a needs root";
  const std::string original = records(3);
  bool marked = false;
  HostOptions options;
  options.prepare = [&](const std::string& dir) {
    marked = std::system(("chattr +a " + dir + " 2>/dev/null").c_str()) == 0;
  };
  options.check_after = [&](const std::string& dir) {
    if (!marked) return;
    std::system(("chattr -a " + dir).c_str());
  };
  const HostRun run = run_host(original, {}, options);
  if (!marked) GTEST_SKIP() << "this file system has no append-only mark";
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.exchange_file, original);
  ASSERT_EQ(run.other_files.size(), 1u);
  EXPECT_THAT(run.standard_error, HasSubstr(run.other_files[0] + "\" ("));
  EXPECT_THAT(run.standard_error, HasSubstr("is left behind"));
}

// The least address space, in 200 kB steps from 2 MB, in which the
// program starts at all: below it the static executable's own pages do
// not fit and it dies before main, which tests nothing of the run.
long long least_kb_to_start() {
  long long kb = 2000;
  for (; kb < 64000; kb += 200) {
    HostOptions options;
    options.memory_limit = kb << 10;
    if (run_host(std::nullopt, {"--version"}, options).exit_status == 0) break;
  }
  return kb;
}

// Out of memory where the temporary file cannot be removed: the message
// names it. Limits from too little to read the input to enough to fail
// only at the rename, which this directory refuses as well.
TEST(LeftBehind, OutOfMemoryInAnAppendOnlyDirectory) {
  SKIP_ON_WINDOWS_BUILD("chattr and address-space limits are Linux's");
  SKIP_WITHOUT("chattr");
  if (geteuid() != 0) GTEST_SKIP() << "chattr +a needs root";
  if (std::getenv("GRADBANDS_SANITIZED"))
    GTEST_SKIP() << "sanitizer runtimes reserve more than the limit";
  const std::string original = records(10000);
  const ScopedTempDir scratch;
  const std::string& dir = scratch.path();
  write_bytes(dir + "/jwc_temp.txt", original);
  if (std::system(("chattr +a " + dir + " 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "this file system has no append-only mark";
  int out_of_memory_left = 0;
  const long long least = least_kb_to_start();
  // Each failure leaves a file in one of the 16 names runs take.
  for (long long kb = least; kb <= least + 3000; kb += 300) {
    SCOPED_TRACE(kb);
    const size_t before = directory_names(dir).size();
    HostOptions options;
    options.memory_limit = kb << 10;
    const HostRun run =
        run_in_dir(dir, with_args(program_command(), {"n1"}), options);
    EXPECT_EQ(run.exit_status, 1);
    const std::vector<std::string> names = directory_names(dir);
    if (names.size() == before) continue;
    ASSERT_EQ(names.size(), before + 1) << "one temporary file at most";
    EXPECT_THAT(run.standard_error, HasSubstr("is left behind"));
    if (run.standard_error.find("not enough memory") == std::string::npos)
      continue;
    ++out_of_memory_left;
    EXPECT_THAT(run.standard_error,
                testing::ContainsRegex("[0-9.]+ (bytes|kB|MB)"))
        << "says how much";
  }
  std::system(("chattr -a " + dir).c_str());
  EXPECT_EQ(read_bytes(dir + "/jwc_temp.txt"), original);
  EXPECT_GT(out_of_memory_left, 0)
      << "no limit ran out after the file was made";
}

// A signal that comes from the rename on waits for the end of the run: the
// file is replaced, and the status says so.
TEST(Signals, AtTheRenameTheRunStillSucceeds) {
  SKIP_ON_WINDOWS_BUILD("strace traces Linux processes");
  SKIP_WITHOUT("strace");
  const std::string original = records(300);
  const std::optional<std::string> converted =
      run_host(original, {}).exchange_file;
  for (const char* signal_name : {"SIGINT", "SIGTERM", "SIGHUP", "SIGQUIT"}) {
    SCOPED_TRACE(signal_name);
    HostOptions options;
    options.prefix = strace_injecting(std::vector<std::string>{
        std::string("rename:signal=") + signal_name + ":when=1"});
    const HostRun run = run_host(original, {}, options);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exit_status, 0) << run.standard_error;
    EXPECT_TRUE(run.exchange_file == converted) << "not the conversion";
    EXPECT_THAT(run.other_files, testing::IsEmpty());
  }
}

struct Ids {
  uid_t owner;
  gid_t group;
  mode_t mode;
};

Ids ids_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0);
  return {st.st_uid, st.st_gid, st.st_mode & 07777};
}

// Root rewriting another user's file leaves it that user's.
TEST(Carried, OwnerGroupAndMode) {
  SKIP_ON_WINDOWS_BUILD("Linux owners");
  if (geteuid() != 0) GTEST_SKIP() << "needs root to own another's file";
  HostOptions options;
  options.prepare = [](const std::string& dir) {
    ASSERT_EQ(chown((dir + "/jwc_temp.txt").c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod((dir + "/jwc_temp.txt").c_str(), 0640), 0);
  };
  Ids after{};
  options.check_after = [&](const std::string& dir) {
    after = ids_of(dir + "/jwc_temp.txt");
  };
  const HostRun run = run_host(records(3), {}, options);
  EXPECT_EQ(run.exit_status, 0) << run.standard_error;
  EXPECT_EQ(after.owner, 65534u);
  EXPECT_EQ(after.group, 65534u);
  EXPECT_EQ(after.mode, 0640u);
}

// A user who may not give the new file the old owner or group: the run
// goes on where nobody's rights change, and stops, naming who would lose
// what, where someone's would.
TEST(Carried, AnOwnerOrGroupNotCarriedStopsOnlyWhereRightsChange) {
  SKIP_ON_WINDOWS_BUILD("Linux owners");
  if (geteuid() != 0) GTEST_SKIP() << "needs root to set up others' files";
  constexpr uid_t kNobody = 65534, kDaemon = 1;
  const group* found = getgrgid(kNobody);
  const std::string nobody_group = found ? found->gr_name : "65534";
  const struct {
    const char* name;
    uid_t owner;
    gid_t group;
    mode_t mode;
    std::string says;  // "" when the run goes on
    Ids after;
  } cases[] = {
      {"root's file, the group's to write",
       0,
       kNobody,
       0664,
       "",
       {kNobody, kNobody, 0664}},
      {"another's file, everyone's to write",
       kDaemon,
       kNobody,
       0666,
       "",
       {kNobody, kNobody, 0666}},
      {"another's file, the group's to write",
       kDaemon,
       kNobody,
       0664,
       "its owner, user \"daemon\" would lose the right to write it",
       {}},
      {"the user's own file in another group",
       kNobody,
       0,
       0640,
       "the members of group \"root\" would lose the right to read it",
       {}},
      {"another group with no rights beyond others'",
       kNobody,
       0,
       0644,
       "",
       {kNobody, kNobody, 0644}},
      {"another group with fewer rights than others",
       kNobody,
       0,
       0604,
       "the members of group \"" + nobody_group +
           "\" would lose the right "
           "to read it",
       {}},
  };
  const std::string original = records(3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HostOptions options;
    options.as_nobody = true;
    options.prepare = [&](const std::string& dir) {
      const std::string path = dir + "/jwc_temp.txt";
      ASSERT_EQ(chown(path.c_str(), c.owner, c.group), 0);
      ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    };
    Ids after{};
    options.check_after = [&](const std::string& dir) {
      after = ids_of(dir + "/jwc_temp.txt");
    };
    const HostRun run = run_host(original, {}, options);
    if (run.exit_status == 125) GTEST_SKIP() << "cannot become \"nobody\" here";
    if (!c.says.empty()) {
      expect_unchanged(run, 1, original, c.says);
      EXPECT_EQ(after.owner, c.owner);
      EXPECT_EQ(after.group, c.group);
      continue;
    }
    EXPECT_EQ(run.exit_status, 0) << run.standard_error;
    EXPECT_EQ(after.owner, c.after.owner);
    EXPECT_EQ(after.group, c.after.group);
    EXPECT_EQ(after.mode, c.after.mode);
  }
}

TEST(Carried, UserAttributes) {
  SKIP_ON_WINDOWS_BUILD("extended attributes are Linux's");
  bool set = false;
  std::string value;
  HostOptions options;
  options.prepare = [&](const std::string& dir) {
    set = setxattr((dir + "/jwc_temp.txt").c_str(), "user.origin", "drawing", 7,
                   0) == 0;
  };
  options.check_after = [&](const std::string& dir) {
    char text[64];
    const ssize_t n =
        getxattr((dir + "/jwc_temp.txt").c_str(), "user.origin", text, 64);
    if (n >= 0) value.assign(text, static_cast<size_t>(n));
  };
  const HostRun run = run_host(records(3), {}, options);
  if (!set) GTEST_SKIP() << "this file system keeps no user attributes";
  EXPECT_EQ(run.exit_status, 0) << run.standard_error;
  EXPECT_EQ(value, "drawing");
}

std::string acl_of(const std::string& path) {
  const ScopedTempDir out;
  std::system(
      ("getfacl -cp " + path + " > " + (out / "acl") + " 2>/dev/null").c_str());
  return read_bytes(out / "acl");
}

TEST(Carried, AccessControlList) {
  SKIP_ON_WINDOWS_BUILD("POSIX ACLs");
  SKIP_WITHOUT("setfacl");
  bool set = false;
  std::string before, after;
  HostOptions options;
  options.prepare = [&](const std::string& dir) {
    const std::string path = dir + "/jwc_temp.txt";
    set = std::system(
              ("setfacl -m u:daemon:rw " + path + " 2>/dev/null").c_str()) == 0;
    before = acl_of(path);
  };
  options.check_after = [&](const std::string& dir) {
    after = acl_of(dir + "/jwc_temp.txt");
  };
  const HostRun run = run_host(records(3), {}, options);
  if (!set) GTEST_SKIP() << "this file system keeps no ACLs";
  EXPECT_EQ(run.exit_status, 0) << run.standard_error;
  EXPECT_THAT(after, HasSubstr("user:daemon:rw-"));
  EXPECT_EQ(after, before);
}

// A user who may write another user's file through its ACL cannot hand it
// to themselves: the ACL's entries would then grant other rights.
TEST(Carried, AnAclWhoseOwnerCannotBeKeptIsRefused) {
  SKIP_ON_WINDOWS_BUILD("POSIX ACLs");
  SKIP_WITHOUT("setfacl");
  if (geteuid() != 0) GTEST_SKIP() << "needs root to set up another's file";
  bool set = false;
  HostOptions options;
  options.as_nobody = true;
  options.prepare = [&](const std::string& dir) {
    const std::string path = dir + "/jwc_temp.txt";
    ASSERT_EQ(chown(path.c_str(), 0, 0), 0);
    set = std::system(
              ("setfacl -m u:daemon:rw,u:nobody:rw " + path + " 2>/dev/null")
                  .c_str()) == 0;
  };
  const std::string original = records(3);
  const HostRun run = run_host(original, {}, options);
  if (!set) GTEST_SKIP() << "this file system keeps no ACLs";
  if (run.exit_status == 125) GTEST_SKIP() << "cannot become \"nobody\" here";
  expect_unchanged(run, 1, original, "access control list");
}

// What was made is removed when the lock or its checks fail, and a signal
// that comes while the temporary file is being made waits until it can
// remove it.
TEST(CreateAndArm, FailuresAndSignalsLeaveNothing) {
  SKIP_ON_WINDOWS_BUILD("strace traces Linux processes");
  SKIP_WITHOUT("strace");
  const std::string original = records(3);
  const auto temp_status = [seen = false](const std::string& line) mutable {
    seen = seen || line.find(".tmp") != std::string::npos;
    return seen && line.find(".tmp") != std::string::npos;
  };
  const int temp_status_call =
      strace_call_number(original, {}, "newfstatat", temp_status, false);
  const auto create = [](const std::string& line) {
    return line.find("O_CREAT|O_EXCL") != std::string::npos;
  };
  const int create_call =
      strace_call_number(original, {}, "openat", create, false);
  const struct {
    const char* name;
    std::string inject;
    int signal;  // the signal that must end it, or 0
    const char* says;
  } cases[] = {
      {"lock fails once", "flock:error=ENOLCK:when=1", 0,
       "cannot lock the temporary file beside \"jwc_temp.txt\": No locks "
       "available"},
      {"lock always fails", "flock:error=ENOLCK", 0, "No locks available"},
      {"its status fails",
       "newfstatat:error=EIO:when=" + std::to_string(temp_status_call), 0,
       "cannot read the status of the temporary file"},
      {"the disk is full",
       "openat:error=ENOSPC:when=" + std::to_string(create_call), 0,
       "cannot create a temporary file beside \"jwc_temp.txt\": the disk is "
       "full"},
      {"a signal at the lock", "flock:signal=SIGTERM:when=1", SIGTERM, ""},
      {"a signal at the create",
       "openat:signal=SIGTERM:when=" + std::to_string(create_call), SIGTERM,
       ""},
      {"a signal at its status",
       "newfstatat:signal=SIGHUP:when=" + std::to_string(temp_status_call),
       SIGHUP, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HostOptions options;
    options.prefix = strace_injecting(std::vector<std::string>{c.inject});
    const HostRun run = run_host(original, {}, options);
    if (c.signal) {
      EXPECT_EQ(run.signal, c.signal);
      EXPECT_EQ(run.exchange_file, original);
      EXPECT_THAT(run.other_files, testing::IsEmpty());
    } else {
      expect_unchanged(run, 1, original, c.says);
    }
  }
}

// Errors that some file systems report only at close, and a file shorter
// than what was written, are seen while the old file can still be kept.
TEST(BeforeTheRename, CloseErrorsAndAShortFileStop) {
  SKIP_ON_WINDOWS_BUILD("strace traces Linux processes");
  SKIP_WITHOUT("strace");
  const std::string original = records(300);
  const auto temp_close = [](const std::string& line) {
    return line.find(".tmp>") != std::string::npos;
  };
  const int close_call =
      strace_call_number(original, {}, "close", temp_close, false);
  const size_t output_size =
      run_host(original, {}).exchange_file.value_or("").size();
  ASSERT_LT(output_size, 1u << 20) << "made in one write";
  const struct {
    const char* name;
    std::string inject;
    const char* says;
  } cases[] = {
      {"close fails", "close:error=EIO:when=" + std::to_string(close_call),
       "cannot write the new \"jwc_temp.txt\": Input/output error"},
      // The one write is not made, yet reported as done.
      {"a write that did not happen",
       "pwrite64:retval=" + std::to_string(output_size) + ":when=1",
       "the new \"jwc_temp.txt\" holds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HostOptions options;
    options.prefix = strace_injecting(std::vector<std::string>{c.inject});
    expect_unchanged(run_host(original, {}, options), 1, original, c.says);
  }
}

TEST(Limits, OneThreadIsEnough) {
  SKIP_ON_WINDOWS_BUILD("process limits are Linux's");
  if (geteuid() != 0) GTEST_SKIP() << "root ignores the limit: run as nobody";
  if (std::getenv("GRADBANDS_SANITIZED"))
    GTEST_SKIP() << "the leak checker needs a thread of its own at exit";
  const std::string original = records(10000);
  const HostRun reference = run_host(original, {});
  HostOptions options;
  options.as_nobody = true;
  options.process_limit = 1;
  const HostRun run = run_host(original, {}, options);
  if (run.exit_status == 125) GTEST_SKIP() << "cannot become \"nobody\" here";
  EXPECT_EQ(run.exit_status, 0) << run.standard_error;
  EXPECT_TRUE(run.exchange_file == reference.exchange_file);
}

TEST(Limits, NotEnoughMemorySaysHowMuch) {
  SKIP_ON_WINDOWS_BUILD("address-space limits are Linux's");
  if (std::getenv("GRADBANDS_SANITIZED"))
    GTEST_SKIP() << "sanitizer runtimes reserve more than the limit";
  std::string input;
  const std::string line = "lc1 " + std::string(1019, 'x') + "\r\n";
  while (input.size() < (96u << 20)) input += line;
  HostOptions options;
  options.memory_limit = 64ll << 20;
  expect_unchanged(run_host(input, {}, options), 1, input,
                   "not enough memory to read \"jwc_temp.txt\" (101 MB)");
}

// Under a limit on the address space, more memory never fails where less
// succeeds: threads are started only where they leave room for the rest,
// and a thread without its buffer leaves the work to the others. Where even
// the least is not there, the message says how much was needed.
TEST(Limits, MoreMemoryNeverFails) {
  SKIP_ON_WINDOWS_BUILD("address-space limits are Linux's");
  if (std::getenv("GRADBANDS_SANITIZED"))
    GTEST_SKIP() << "sanitizer runtimes reserve more than the limit";
  for (const int count : {10000, 100000}) {
    SCOPED_TRACE(count);
    const std::string original = records(count);
    // One band: the limit is on memory, and the output is read back.
    const std::optional<std::string> converted =
        run_host(original, {"n1"}).exchange_file;
    bool succeeded = false;
    for (long long kb = 6000; kb <= 54000; kb += 3000) {
      SCOPED_TRACE(kb);
      HostOptions options;
      options.memory_limit = kb << 10;
      const HostRun run = run_host(original, {"n1"}, options);
      if (run.exit_status == 0) {
        succeeded = true;
        EXPECT_TRUE(run.exchange_file == converted) << "not the conversion";
        continue;
      }
      EXPECT_FALSE(succeeded)
          << "failed with more memory: " << run.standard_error;
      expect_unchanged(run, 1, original, "not enough memory");
      EXPECT_THAT(run.standard_error,
                  testing::ContainsRegex("[0-9.]+ (bytes|kB|MB)"))
          << "says how much";
    }
    EXPECT_TRUE(succeeded);
  }
}

TEST(Messages, AnImmutableFileIsCalledSo) {
  SKIP_ON_WINDOWS_BUILD("chattr is Linux's");
  SKIP_WITHOUT("chattr");
  bool marked = false;
  HostOptions options;
  options.prepare = [&](const std::string& dir) {
    marked =
        std::system(
            ("chattr +i " + dir + "/jwc_temp.txt 2>/dev/null").c_str()) == 0;
  };
  options.check_after = [&](const std::string& dir) {
    if (marked) std::system(("chattr -i " + dir + "/jwc_temp.txt").c_str());
  };
  const std::string original = records(3);
  const HostRun run = run_host(original, {}, options);
  if (!marked) GTEST_SKIP() << "cannot mark a file immutable here";
  expect_unchanged(run, 1, original, "\"jwc_temp.txt\" is marked immutable");
}

TEST(Messages, APreviewNameTooLongIsCalledSo) {
  const std::string name(300, 'p');
  const std::string original = records(3);
  const HostRun run = run_host(original, {"--preview", name + ".svg"});
  expect_unchanged(run, 1, original, "is longer than the system allows");
}

}  // namespace
