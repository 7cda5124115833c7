// Components and their owners, string lists and the registry class.
#include <gtest/gtest.h>

#include "platform/vcl/vcl.h"
#include "platform/win/winregistry.h"
#include "tests/support/program_folder.h"

namespace {

// Each instance appends its id to the shared log when destroyed, so the test can read the order in
// which components were freed. log_ is a reference, so the vector must outlive every Counted.
struct Counted : TComponent {
  Counted(TComponent* owner, std::vector<int>& log, int id) : TComponent(owner), log_(log), id_(id) {}
  ~Counted() override { log_.push_back(id_); }
  std::vector<int>& log_;
  int id_;
};

// Component 0 owns 1, 2 and 3, and component 1 owns 4.
TEST(ComponentTest, OwnerFreesWhatItOwnsLastFirstAndFreedComponentsLeaveTheirOwner) {
  std::vector<int> freed;
  auto* owner = new Counted(nullptr, freed, 0);
  auto* a = new Counted(owner, freed, 1);
  new Counted(owner, freed, 2);
  auto* c = new Counted(owner, freed, 3);
  new Counted(a, freed, 4);
  a->SetName("Alpha");
  a->SetTag(7);
  EXPECT_EQ(owner->ComponentCount(), 3);
  // FindComponent matches the name without regard to case.
  EXPECT_EQ(owner->FindComponent("ALPHA"), a);
  EXPECT_EQ(a->Owner(), owner);
  EXPECT_EQ(a->Tag(), 7);
  // Freeing an owned component removes it from its owner's list, so the owner does not free it a
  // second time.
  delete c;
  EXPECT_EQ(owner->ComponentCount(), 2);
  // With 3 gone, 0 logs first. Its remaining components then go last-first, 2 and then 1, and 1
  // logs before freeing its own 4.
  delete owner;
  // Each destructor body runs before the components it owns are freed.
  EXPECT_EQ(freed, (std::vector<int>{3, 0, 2, 1, 4}));
}

TEST(StringListTest, NamesValuesAndIndexOfNameIgnoreCase) {
  TStringList list;
  list.Add("LaserPower=80");
  list.Add("qfrequency=20000");
  list.Add("no equals sign");
  list.Add("LASERPOWER=99");
  list.Add("=empty name");
  // A name is the text before the first '='. A line without '=', or one starting with '=', has an
  // empty name.
  EXPECT_EQ(list.Names(0), "LaserPower");
  EXPECT_EQ(list.Names(2), "");
  EXPECT_EQ(list.Names(4), "");
  // IndexOfName ignores case and returns the first match, so "LASERPOWER=99" at index 3 is not the
  // one found.
  EXPECT_EQ(list.IndexOfName("laserpower"), 0);
  EXPECT_EQ(list.IndexOfName("no equals sign"), -1);
  EXPECT_EQ(list.Values("LaserPower"), "80");
  EXPECT_EQ(list.Values("missing"), "");
  EXPECT_EQ(list.IndexOf("NO EQUALS SIGN"), 2);

  // SetValues rewrites the whole line with the name as passed, so the spelling becomes
  // "QFrequency".
  list.SetValues("QFrequency", "30000");
  EXPECT_EQ(list.Strings(1), "QFrequency=30000");
  // An empty value deletes the first matching line. The list shifts up, and Values now finds the
  // later "LASERPOWER=99".
  list.SetValues("laserpower", "");
  EXPECT_EQ(list.Strings(0), "QFrequency=30000");
  EXPECT_EQ(list.Values("laserpower"), "99");
  // A name that is not in the list is appended as a new name=value line.
  list.SetValues("PulseOcuS", "20");
  EXPECT_EQ(list.Strings(list.Count() - 1), "PulseOcuS=20");
  EXPECT_THROW(list.Strings(list.Count()), EStringListError);
  try {
    list.Delete(-1);
    FAIL();
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message, "List index out of bounds (-1)");
  }
}

TEST(StringListTest, SortedListKeepsOrderWithoutCaseAndRefusesInsert) {
  TStringList list;
  list.Add("pear");
  list.Add("Apple");
  list.Add("fig");
  // Turning sorting on reorders the list at once, ignoring case.
  list.SetSorted(true);
  EXPECT_EQ(list.Text(), "Apple\r\nfig\r\npear\r\n");
  // Add returns the sorted position. A duplicate returns the index of the existing line without
  // adding anything.
  EXPECT_EQ(list.Add("Banana"), 1);
  EXPECT_EQ(list.Add("FIG"), 2);  // duplicates are ignored by default
  EXPECT_EQ(list.Count(), 4);
  int index = -1;
  EXPECT_TRUE(list.Find("PEAR", index));
  EXPECT_EQ(index, 3);
  // On a miss, Find still sets index to where the string would go: "cherry" falls after "Banana"
  // and before "fig", so index is 2.
  EXPECT_FALSE(list.Find("cherry", index));
  EXPECT_EQ(index, 2);
  // Positions in a sorted list come from sorting, so Insert at a given index throws.
  EXPECT_THROW(list.Insert(0, "x"), EStringListError);
  list.SetDuplicates(dupError);
  // Duplicates are matched without regard to case, so "apple" counts as a copy of "Apple".
  EXPECT_THROW(list.Add("apple"), EStringListError);
  list.SetDuplicates(dupAccept);
  list.Add("apple");
  EXPECT_EQ(list.Count(), 5);
}

TEST(StringListTest, FilesRoundTripWithCrLfAndAMissingFileRaises) {
  const std::string path = testsupport::ProgramFolder() + "list.txt";
  // The file mixes CR LF, LF and CR separators and ends without one; all four pieces become lines.
  testsupport::WriteProgramFile("in.txt", "one\r\ntwo\nthree\rfour");
  TStringList list;
  list.LoadFromFile(testsupport::ProgramFolder() + "in.txt");
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Strings(3), "four");
  list.SaveToFile(path);
  // Every line, the last one included, is written with CR LF after it.
  EXPECT_EQ(testsupport::ReadProgramFile("list.txt"), "one\r\ntwo\r\nthree\r\nfour\r\n");
  EXPECT_THROW(list.LoadFromFile(testsupport::ProgramFolder() + "missing.txt"), EFOpenError);
  // The failed load leaves the earlier contents in place.
  EXPECT_EQ(list.Count(), 4);
}

TEST(RegistryTest, KeysUnderLocalMachineOpenReadAndWrite) {
  win::RegistryStore::Reset();
  TRegistry reg;
  // The default root key holds no keys, so even OpenKey with create set fails.
  EXPECT_FALSE(reg.OpenKey("\\Software\\KVL\\Hardware", true));  // default root has no keys
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  EXPECT_FALSE(reg.OpenKey("\\Software\\KVL\\Hardware", false));
  ASSERT_TRUE(reg.OpenKey("\\Software\\KVL\\Hardware", true));
  EXPECT_FALSE(reg.ValueExists("DeviceType"));
  EXPECT_EQ(reg.ReadString("DeviceType"), "");
  reg.WriteString("DeviceType", "3");
  // Value names, like key paths, are matched without regard to case.
  EXPECT_TRUE(reg.ValueExists("devicetype"));
  reg.CloseKey();
  // After CloseKey no key is open, so writing throws.
  EXPECT_THROW(reg.WriteString("DeviceType", "4"), ERegistryException);
  EXPECT_TRUE(reg.KeyExists("\\software\\kvl\\HARDWARE"));
  // Without a leading backslash the path is taken relative to the current key; with none open, it
  // starts at the root.
  ASSERT_TRUE(reg.OpenKey("Software\\KVL", false));
  ASSERT_TRUE(reg.OpenKey("Hardware", false));  // relative to the open key
  EXPECT_EQ(reg.ReadString("DEVICETYPE"), "3");

  win::RegistryStore::Reset();  // what was written is in the file
  TRegistry again;
  again.SetRootKey(HKEY_LOCAL_MACHINE);
  // A fresh TRegistry finds the value that the first one wrote.
  ASSERT_TRUE(again.OpenKey("\\Software\\KVL\\Hardware", false));
  EXPECT_EQ(again.ReadString("DeviceType"), "3");
}

}  // namespace
