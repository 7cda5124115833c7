// Which controls of the object dialog hold which settings of a text-like object: one
// table, read by the insert commands and filled and read back by the edit command, with
// the pages each kind shows. Values are converted only into a working copy of the
// settings, so a field that holds no number changes nothing.
#pragma once

#include <optional>

#include "document/object_data.h"

class TfrmObjects;

// The dialog's branches: the groups of kinds that share pages.
enum class ObjectBranch { Text, Serial, Date, Barcode, Arc, Graduation };
std::optional<ObjectBranch> BranchOfKind(std::uint8_t kind);

// How the edit shows sizes that scaling changed (1 and 1 for an insert).
struct DialogScale {
  double horizontal = 1.0;
  double vertical = 1.0;
};

// Shows the pages of the branch and hides the others; an edit sets the counter check box
// from the object (object null: an insert, which checks it).
void ShowBranchPages(TfrmObjects& form, ObjectBranch branch, const ObjectAttributes* object);

// Fills the controls the edit of the branch shows from the object's settings.
void FillObjectDialog(TfrmObjects& form, ObjectBranch branch, const ObjectAttributes& object,
                      const DialogScale& scale);

struct DialogReading {
  bool penRefused = false;  // the pen text is a number outside 0 to 6
  bool shortened = false;   // a text was cut to the capacity of its setting
};
// Reads the controls the insert (edit false) or the edit of the branch takes into settings,
// Kind and the pen colour included. A number field that holds no number raises the
// conversion's EConvertError before anything is stored in settings; a refused pen stores
// nothing either.
DialogReading ReadObjectDialog(const TfrmObjects& form, ObjectBranch branch, bool edit,
                               const DialogScale& scale, ObjectAttributes& settings);
