/*
 * Checks a transfer from its path comparisons up to a paste: which sources are left out, where
 * moved items end up, how their statuses follow them, and which events and errors the caller gets.
 * The tests work on real files in a temporary folder, mostly through copy_into and paste_files;
 * run_transfer is called directly where a replacement engine gives no account of what it did.
 * Fixture owns the folder, the recorded events, the busy flag and the status store that the
 * services point to, so it must outlive the calls. Once a transfer has begun, a start and a stop
 * event enclose it, also when it fails.
 */
#include "explorer/transfer/transfer.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <future>
#include <thread>

#include "common/file_names.hpp"
#include "explorer/file_ops/temp_dir.hpp"
#include "explorer/recording_events.hpp"
#include "explorer/transfer/make_files.hpp"

namespace od::explorer {
namespace {

using od::test::make_files;
using od::test::RecordingEvents;
using od::test::TempDir;
namespace fs = std::filesystem;

std::shared_ptr<StatusStore> store_with(const TempDir& dir, StatusStore::Map entries) {
  return std::make_shared<StatusStore>(dir / "statuses.json", std::move(entries));
}

Json progress_event(bool active, bool moving, std::uint64_t done, std::uint64_t total) {
  return Json(TransferProgress{active, moving, done, total});
}

// Keeps only the payloads of the transfer progress event, in the order sent, so other events on
// the same recorder cannot upset the comparisons.
std::vector<Json> progress_events(const RecordingEvents& events) {
  std::vector<Json> out;
  for (const auto& [name, payload] : events.sent())
    if (name == kTransferProgressEvent) out.push_back(payload);
  return out;
}

// A clipboard whose answers a test sets through its public fields. virtual_files calls offered
// without a check, and an empty std::function throws when called, so has_virtual_files has to be
// asked first.
class FakeClipboard final : public ClipboardBackend {
 public:
  Result<ClipboardFiles> files = ClipboardFiles{};
  std::function<std::unique_ptr<VirtualFileSource>()> offered;
  bool cleared = false;

  Result<ClipboardFiles> read_files() override { return files; }
  bool has_virtual_files() override { return static_cast<bool>(offered); }
  Result<std::unique_ptr<VirtualFileSource>> virtual_files() override { return offered(); }
  void clear() override { cleared = true; }
};

// The member order matters: store is built from dir, so dir has to come first. services() hands
// out plain pointers, and the store's is the one held at that moment; a test that replaces store
// must do so before it calls services(). The operation stays unset there, which leaves the work to
// the default engine. The busy flag is atomic because one test reads it while a transfer runs on
// another thread.
struct Fixture {
  TempDir dir;
  RecordingEvents events;
  std::atomic<bool> busy{false};
  std::shared_ptr<StatusStore> store = store_with(dir, {});
  TransferServices services() {
    TransferServices s;
    s.statuses = store.get();
    s.events = &events;
    s.busy = &busy;
    return s;
  }
};

TEST(TransferKeys, WindowsPathsInTheDestinationFolderAreSkipped) {
  constexpr auto win = PathStyle::Windows;
  const std::string dest = path_key("c:\\data\\", win);
  EXPECT_EQ(dest, "c:\\data");
  // A path of separators alone leaves an empty key.
  EXPECT_EQ(path_key("\\\\\\", win), "");
  struct Case {
    std::vector<std::string> sources;
    bool skip;
    std::uint64_t skipped;
    std::vector<std::string> kept;
  };
  // Only direct children of the destination are skipped: C:\Data\a.txt has the parent key c:\data,
  // equal to dest, while the parent of C:\DATA\Sub\a.txt gives c:\data\sub and stays. What is kept
  // keeps its own spelling; the lower-case key serves for comparing only.
  const Case cases[] = {
      {{"C:\\Data\\a.txt"}, true, 1, {}},
      {{"C:\\DATA\\Sub\\a.txt", "C:\\Data2\\a.txt"}, true, 0, {"C:\\DATA\\Sub\\a.txt", "C:\\Data2\\a.txt"}},
      {{"C:\\Data\\a.txt"}, false, 0, {"C:\\Data\\a.txt"}},  // a copy-paste keeps it
      {{"C:\\"}, true, 0, {"C:\\"}},                         // no parent: stays
  };
  for (const auto& c : cases) {
    KeptSources k = drop_sources_in_destination(c.sources, dest, c.skip, win);
    EXPECT_EQ(k.skipped, c.skipped) << c.sources[0];
    EXPECT_EQ(k.kept, c.kept) << c.sources[0];
  }
  // The key test needs the separator: C:\Data2 is not inside C:\Data.
  EXPECT_TRUE(is_inside_folder_key("c:\\data\\archief", "c:\\data", win));
  EXPECT_FALSE(is_inside_folder_key("c:\\data2", "c:\\data", win));
  // POSIX keeps case: /Data and /data are two folders.
  EXPECT_EQ(drop_sources_in_destination({"/Data/a.txt"}, path_key("/data/"), true).skipped, 0u);
}

TEST(TransferKeys, FindRenamedCopy) {
  struct Case {
    std::vector<std::string> created;
    std::string name;
    PathStyle style;
    std::vector<std::string> expected;
  };
  // A renamed copy is the stem, a space, something in brackets and the same extension. The text in
  // brackets need not be a number, so "(oud)" counts as well. The leading dot of .profile starts
  // no extension, so the brackets come at the very end and ".profile (2).txt" is no match. Case
  // counts in the POSIX style and not in the Windows style.
  const Case cases[] = {
      {{"/u/rapport (2).pdf", "/u/rapport (oud).pdf", "/u/rapport.pdf.bak", "/u/rapport (2).txt"},
       "rapport.pdf",
       PathStyle::Posix,
       {"/u/rapport (2).pdf", "/u/rapport (oud).pdf"}},
      {{"/u/.profile (2)", "/u/.profile (2).txt"}, ".profile", PathStyle::Posix, {"/u/.profile (2)"}},
      {{"/u/LEESMIJ (3)", "/u/LEESMIJ (3).md", "/u/leesmij (4)"},
       "LEESMIJ",
       PathStyle::Posix,
       {"/u/LEESMIJ (3)"}},
      {{"C:\\U\\Rapport (2).PDF"}, "rapport.pdf", PathStyle::Windows, {"C:\\U\\Rapport (2).PDF"}},
  };
  for (const auto& c : cases) {
    StemAndExtension parts = split_stem_extension(c.name);
    EXPECT_EQ(find_renamed_copy(c.created, parts.stem, parts.extension, c.style), c.expected) << c.name;
  }
}

// copy_into leaves out a source that already lies in the destination even when copying, unlike a
// pasted copy, which gets a new name. The file still counts in count, so count and skipped are
// both 1. The trailing slash on the destination must not hide that the two folders are the same.
TEST(CopyInto, AFileAlreadyInTheFolderIsSkippedWithOnlyTheTwoEvents) {
  Fixture f;
  f.dir.write("a.txt", "A");
  auto r = copy_into(f.services(), {f.dir / "a.txt"}, f.dir.path() + "/", false);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(Json(*r).dump(),
            R"({"created":[],"moved":false,"relocated":[],"count":1,"skipped":1,"cancelled":false})");
  EXPECT_EQ(progress_events(f.events),
            (std::vector<Json>{progress_event(true, false, 0, 0), progress_event(false, false, 0, 0)}));
  EXPECT_FALSE(f.busy);
}

TEST(CopyInto, ASecondTransferIsRefusedWhileOneRuns) {
  Fixture f;
  f.dir.write("a.txt", "A");
  fs::create_directories(f.dir / "uit");
  // entered tells the test that the first transfer is inside its operation; release lets that
  // operation end. Together they fix the order of the two threads without sleeping.
  std::promise<void> entered, release;
  TransferServices held = f.services();
  // share() turns the future into one that can be copied, so the lambda that holds it stays
  // copyable too.
  held.operation = [&, fut = release.get_future().share()](const std::vector<std::string>&,
                                                           const std::string&, const ProgressFn&, bool) {
    entered.set_value();
    fut.wait();
    return EngineOutcome{};
  };
  auto first = std::async(std::launch::async,
                          [&] { return copy_into(held, {f.dir / "a.txt"}, f.dir / "uit", false); });
  // From here on the first transfer has raised the busy flag and sent its start event, so the
  // count taken next includes that event.
  entered.get_future().wait();
  const std::size_t events_before = f.events.sent().size();
  auto second = copy_into(f.services(), {f.dir / "a.txt"}, f.dir / "uit", true);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), kTransferBusyText);
  EXPECT_EQ(f.events.sent().size(), events_before);
  // The refused call must leave the flag alone: it belongs to the first transfer, and lowering it
  // here would let a third one in.
  EXPECT_TRUE(f.busy);
  release.set_value();
  EXPECT_TRUE(first.get());
  EXPECT_FALSE(f.busy);
  EXPECT_EQ(progress_events(f.events).back(), progress_event(false, false, 0, 0));
}

TEST(CopyInto, AFolderNeverGoesIntoItself) {
  Fixture f;
  make_files(f.dir, {{"D/Archief/sub/", ""}, {"D2/", ""}, {"D/a.txt", "A"}});
  ::symlink((f.dir / "D").c_str(), (f.dir / "alias").c_str());
  struct Case {
    std::string source, destination;
    bool refused;
  };
  // The refused rows need resolved paths, since comparing the text would miss the link and the
  // "..". D2 beside D shows that a shared beginning of the name does not make one folder lie
  // inside the other. The rows run in order on the same folders, so later rows see what earlier
  // ones copied.
  const Case cases[] = {
      {"D", "D", true},
      {"D", "D/Archief", true},
      {"D/", "D/Archief/sub/", true},
      {"alias", "D/Archief", true},   // the same folder through a link
      {"D/../D", "D/Archief", true},  // another spelling
      {"D2", "D", false},
      {"D", "D2", false},
      {"D/a.txt", "D/Archief", false},  // files are not tested
  };
  for (const auto& c : cases) {
    auto r = copy_into(f.services(), {f.dir / c.source}, f.dir / c.destination, false);
    EXPECT_EQ(!r && r.error() == kIntoItselfText, c.refused) << c.source << " -> " << c.destination;
  }
  // A refusal comes before anything is made, so no started copy is left inside the folder.
  EXPECT_FALSE(f.dir.exists("D/Archief/D"));
  EXPECT_FALSE(f.dir.exists("D/Archief/alias"));
}

TEST(CopyInto, MoveWithAndWithoutANameClashCarriesTheStatus) {
  Fixture f;
  make_files(f.dir, {{"in/rapport.pdf", "nieuw"}, {"in/nota.pdf", "nota"}, {"uit/rapport.pdf", "oud"}});
  // The store is replaced before services() is called, so the services point to the new one.
  f.store = store_with(f.dir, {{f.dir / "in/rapport.pdf", "geboekt"}, {f.dir / "in/nota.pdf", "vraag"}});
  auto r = copy_into(f.services(), {f.dir / "in/rapport.pdf", f.dir / "in/nota.pdf"}, f.dir / "uit", true);
  ASSERT_TRUE(r) << r.error();
  // The two lists differ in order: created is sorted by path here, so nota comes before rapport
  // (2), while relocated follows the order of the sources.
  EXPECT_EQ(r->created, (std::vector<std::string>{f.dir / "uit/nota.pdf", f.dir / "uit/rapport (2).pdf"}));
  EXPECT_EQ(r->relocated, (std::vector<std::pair<std::string, std::string>>{
                              {f.dir / "in/rapport.pdf", f.dir / "uit/rapport (2).pdf"},
                              {f.dir / "in/nota.pdf", f.dir / "uit/nota.pdf"}}));
  EXPECT_TRUE(r->moved);
  EXPECT_EQ(f.dir.read("uit/rapport.pdf"), "oud");
  EXPECT_EQ(f.store->status_for_path(f.dir / "uit/rapport (2).pdf"), "geboekt");
  EXPECT_EQ(f.store->status_for_path(f.dir / "uit/nota.pdf"), "vraag");
  // The status moves along with the file and is not duplicated: the old path has none left.
  EXPECT_EQ(f.store->status_for_path(f.dir / "in/rapport.pdf"), std::nullopt);
  EXPECT_FALSE(r->status_error);
}

// An engine that does not say where items went (as the system's shell would not): the snapshot and the
// shape of a renamed copy decide.
TEST(RunTransfer, WithoutTheEnginesAccountTheNewPlaceIsFoundByName) {
  struct Case {
    std::vector<std::string> already;  // in the destination before
    std::string lands_as;              // where the fake engine puts in/rapport.pdf
    std::vector<std::string> also;     // other entries the engine makes
    std::optional<std::string> relocated;
  };
  // Row by row: a new rapport.pdf is the moved file; with rapport.pdf already there, the new
  // "rapport (2).pdf" must be it; with nothing new, the existing name was overwritten and is the
  // new place; with two new names of the right shape there is no telling, and no relocation is
  // reported rather than a wrong one.
  const Case cases[] = {
      {{}, "rapport.pdf", {}, "rapport.pdf"},
      {{"rapport.pdf"}, "rapport (2).pdf", {}, "rapport (2).pdf"},
      {{"rapport.pdf"}, "rapport.pdf", {}, "rapport.pdf"},                        // replaced
      {{"rapport.pdf"}, "rapport (2).pdf", {"rapport (oud).pdf"}, std::nullopt},  // two shapes: unknown
  };
  for (const auto& c : cases) {
    Fixture f;
    make_files(f.dir, {{"in/rapport.pdf", "R"}, {"uit/", ""}});
    // These files have to exist before run_transfer starts, so that its snapshot of the
    // destination counts them as old. The entries in also are written inside the operation and
    // therefore count as new.
    for (const auto& n : c.already) f.dir.write("uit/" + n, "oud");
    f.store = store_with(f.dir, {{f.dir / "in/rapport.pdf", "geboekt"}});
    ProgressReporter reporter(f.events, true);
    auto r = run_transfer(
        {{f.dir / "in/rapport.pdf"}, f.dir / "uit", f.store.get(), &reporter, true, true},
        [&](const std::vector<std::string>& sources, const std::string& dest, const ProgressFn&, bool) {
          ::rename(sources[0].c_str(), (dest + "/" + c.lands_as).c_str());
          for (const auto& n : c.also) f.dir.write("uit/" + n, "x");
          // An empty outcome, without error and without placed paths, is what makes run_transfer
          // search by name.
          return EngineOutcome{};
        });
    ASSERT_TRUE(r) << r.error();
    if (c.relocated) {
      ASSERT_EQ(r->relocated.size(), 1u) << c.lands_as;
      EXPECT_EQ(r->relocated[0].second, f.dir / ("uit/" + *c.relocated));
      EXPECT_EQ(f.store->status_for_path(f.dir / ("uit/" + *c.relocated)), "geboekt");
    } else {
      EXPECT_TRUE(r->relocated.empty());
    }
  }
}

TEST(RunTransfer, BadDestinationsAndMissingSources) {
  Fixture f;
  f.dir.write("a.txt", "A");
  fs::create_directories(f.dir / "uit");
  // A file, a missing folder and a path that runs through a missing folder are all refused. The
  // error repeats the destination as it was given, with the ".." still in it.
  for (std::string dest : {f.dir / "a.txt", f.dir / "nergens", f.dir / "nergens/../uit2"}) {
    auto r = copy_into(f.services(), {f.dir / "a.txt"}, dest, false);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "Map niet gevonden: " + dest);
  }
  // a.txt comes first and could be moved, yet the missing second source stops the transfer before
  // anything is touched.
  auto r = copy_into(f.services(), {f.dir / "a.txt", f.dir / "weg.txt"}, f.dir / "uit", true);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Verplaatsen mislukt: Niet gevonden: " + (f.dir / "weg.txt") +
                           ". Is een bestand nog geopend in een ander programma?");
  EXPECT_TRUE(fs::is_empty(f.dir / "uit"));
  EXPECT_TRUE(f.dir.exists("a.txt"));
  // The stop event and the lowered busy flag also follow a failure; without them the next transfer
  // would be refused.
  EXPECT_EQ(progress_events(f.events).back(), progress_event(false, true, 0, 0));
  EXPECT_FALSE(f.busy);
}

// Moves that happened are not lost from view: statuses follow them, also when a later item fails or when
// the statuses cannot be saved.
TEST(RunTransfer, StatusesFollowWhatMovedWhateverFailsAfterwards) {
  Fixture f;
  make_files(f.dir, {{"in/a.txt", "A"}, {"in/b.txt", "B"}, {"uit/", ""}});
  f.store = store_with(f.dir, {{f.dir / "in/a.txt", "geboekt"}, {f.dir / "in/b.txt", "vraag"}});
  TransferServices s = f.services();
  s.operation = [](const std::vector<std::string>& sources, const std::string& dest, const ProgressFn& p,
                   bool moving) {
    EngineFaults faults;
    // EXDEV makes the engine copy and then remove, as between file systems. A plain rename would
    // write no data, and the fault set below would have nothing to act on.
    faults.rename = [](const std::string&, const std::string&) { return EXDEV; };
    // Only b.txt fails. a.txt comes earlier in the list and has been moved completely by then.
    faults.before_write = [](const std::string& target, std::uint64_t) {
      return target.ends_with("b.txt") ? EIO : 0;
    };
    return perform_file_operation(sources, dest, p, moving, faults);
  };
  auto r = copy_into(s, {f.dir / "in/a.txt", f.dir / "in/b.txt"}, f.dir / "uit", true);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("Verplaatsen mislukt: " + (f.dir / "uit/b.txt")), std::string::npos) << r.error();
  // The transfer as a whole answers an error, but a.txt did move, so its status must be found at
  // the new path, while b.txt keeps both its place and its status.
  EXPECT_EQ(f.store->status_for_path(f.dir / "uit/a.txt"), "geboekt");
  EXPECT_EQ(f.store->status_for_path(f.dir / "in/b.txt"), "vraag");
  EXPECT_EQ(f.dir.read("in/b.txt"), "B");
  EXPECT_FALSE(f.dir.exists("uit/b.txt"));

  // The statuses cannot be saved: the move still answers its result, with the status error beside it.
  f.store->set_writer([](std::string_view) { return std::make_error_code(std::errc::io_error); });
  // Fresh services without the faulty operation, so b.txt now moves; only the saving of the
  // statuses fails.
  r = copy_into(f.services(), {f.dir / "in/b.txt"}, f.dir / "uit", true);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->relocated.size(), 1u);
  ASSERT_TRUE(r->status_error);
  // The key statusError appears in the JSON only when there is such an error; the plain result in
  // an earlier test has no such key.
  EXPECT_EQ(Json(*r)["statusError"], *r->status_error);
  EXPECT_TRUE(f.dir.exists("uit/b.txt"));
}

TEST(PasteFiles, CopyAndCutIntoTheSameFolderAndACutMovingElsewhere) {
  Fixture f;
  fs::create_directories(f.dir / "uit");
  f.dir.write("a.txt", "A");
  FakeClipboard clip;
  clip.files = ClipboardFiles{{f.dir / "a.txt"}, false};
  // A copy pasted into its own folder is not skipped: the new file gets the free name "a (2).txt".
  auto r = paste_files(f.services(), clip, f.dir.path());
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->created, std::vector<std::string>{f.dir / "a (2).txt"});
  EXPECT_EQ(r->skipped, 0u);

  clip.files = ClipboardFiles{{f.dir / "a.txt"}, true};
  r = paste_files(f.services(), clip, f.dir.path());
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->count, 1u);
  EXPECT_EQ(r->skipped, 1u);
  // Nothing was moved, so the cut files stay on the clipboard and the next paste can still move
  // them elsewhere. Clearing follows only a cut that was carried out.
  EXPECT_FALSE(clip.cleared);

  ASSERT_TRUE(f.store->set_status({f.dir / "a.txt"}, "geboekt"));
  f.events.clear();
  r = paste_files(f.services(), clip, f.dir / "uit");
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(r->moved);
  EXPECT_TRUE(clip.cleared);
  EXPECT_EQ(f.store->status_for_path(f.dir / "uit/a.txt"), "geboekt");
  auto events = progress_events(f.events);
  // Guards the index below: with fewer than two events, size() - 2 would wrap around to a huge
  // number.
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front(), progress_event(true, true, 0, 0));
  EXPECT_EQ(events[events.size() - 2], progress_event(true, true, 1, 1));
  EXPECT_EQ(events.back(), progress_event(false, true, 0, 0));
}

TEST(PasteFiles, AnEmptyOrUnreadableClipboard) {
  Fixture f;
  FakeClipboard clip;
  auto r = paste_files(f.services(), clip, f.dir.path());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), kNoClipboardFilesText);
  // The clipboard could be read but held nothing, so the transfer had begun and its start and stop
  // events were sent before the error came back.
  EXPECT_EQ(progress_events(f.events),
            (std::vector<Json>{progress_event(true, false, 0, 0), progress_event(false, false, 0, 0)}));

  f.events.clear();
  clip.files = fail("OSError(5): Toegang geweigerd");
  r = paste_files(f.services(), clip, f.dir.path());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "OSError(5): Toegang geweigerd");
  // The clipboard is read before the start event, so a failed read returns its own error text and
  // sends no event at all.
  EXPECT_TRUE(f.events.sent().empty());
  EXPECT_FALSE(f.busy);
}

// Three offered files: count 3, never a move, whatever the cut marker says.
TEST(PasteFiles, OfferedFilesArePastedAsNewFiles) {
  class Offered final : public VirtualFileSource {
   public:
    Result<Bytes> descriptor_block() override {
      // The block is a 4-byte count followed by three descriptors, zero-filled so that whatever is
      // not set reads as zero. The name starts 72 bytes into a descriptor and takes two bytes per
      // character, low byte first. Only the low bytes are written, and the zeros after the five
      // characters end the name. For b.txt, i is 1, so its first letter lands at 4 +
      // kFileDescriptorSize + 72.
      Bytes block(4 + 3 * kFileDescriptorSize, 0);
      block[0] = 3;
      const char* names[] = {"a.txt", "b.txt", "c.txt"};
      for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 5; ++k)
          block[4 + i * kFileDescriptorSize + 72 + 2 * k] = static_cast<std::uint8_t>(names[i][k]);
      return block;
    }
    Result<ContentsMedium> contents(std::size_t index) override {
      ContentsMedium m;
      // The length tells which index was asked for: file 0 gets "x" and file 2 gets "xxx", so a
      // mix-up of contents and names would show in c.txt.
      m.block = Bytes(index + 1, 'x');
      return m;
    }
  };
  Fixture f;
  FakeClipboard clip;
  // No paths but the cut marker set, so the paste turns to the offered files.
  clip.files = ClipboardFiles{{}, true};
  clip.offered = [] { return std::make_unique<Offered>(); };
  auto r = paste_files(f.services(), clip, f.dir.path());
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(Json(*r).dump(), Json({{"created", {f.dir / "a.txt", f.dir / "b.txt", f.dir / "c.txt"}},
                                   {"moved", false},
                                   {"relocated", Json::array()},
                                   {"count", 3},
                                   {"skipped", 0},
                                   {"cancelled", false}})
                                 .dump());
  EXPECT_EQ(f.dir.read("c.txt"), "xxx");
  // The events do follow the cut marker and say moving, although the result above says moved is
  // false.
  EXPECT_EQ(progress_events(f.events).back(), progress_event(false, true, 0, 0));
}

}  // namespace
}  // namespace od::explorer
