#pragma once
// The persistent key-value store: floats, integers and strings under text
// keys, kept in one file in the user's data folder.
//
// Folder: the one given with SetFolder (the command line's data folder), else
// $XDG_DATA_HOME/citydash, else ~/.local/share/citydash. The file is read on
// first use. A file that does not parse is moved aside (never deleted) with a
// warning naming it, and the game goes on with defaults.
//
// Writes replace the file atomically and durably: a process killed at any
// moment leaves the old or the new file, never a mix. Changes made while an
// engine runs are written at the end of that frame (one write for several
// changes); without an engine, call Save(). A write puts the keys this game
// changed onto the file as it is then, under the folder's lock, so two games
// on one folder keep each other's changes. Main thread only.

#include <string>
#include <string_view>

namespace cd::Settings {

/// Uses this folder from now on ("" = the default one). What is in memory is
/// dropped unsaved: the next access reads the new folder's file.
void SetFolder(std::string folder);
std::string Folder();
/// The settings file inside Folder().
std::string FilePath();

// Getters return the default when the key is missing or holds another type.
void SetFloat(std::string_view key, float value);
/// Whether `value` beats `stored`, for a float that only ever improves.
using FloatBetter = bool (*)(float value, float stored);
/// A float that only ever improves (a best time): stored when there is no
/// float under the key yet or `better(value, stored)`, and at each save
/// written onto the file only where it beats what another game may have
/// saved there since. Returns whether it was stored.
bool SetFloatIfBetter(std::string_view key, float value, FloatBetter better);
float GetFloat(std::string_view key, float defaultValue = 0.0f);
void SetInt(std::string_view key, int value);
int GetInt(std::string_view key, int defaultValue = 0);
void SetString(std::string_view key, std::string_view value);
std::string GetString(std::string_view key, std::string_view defaultValue = {});
bool HasKey(std::string_view key);
void DeleteKey(std::string_view key);
void DeleteAll();

/// Writes the file now if anything changed since the last write. Returns
/// false, with a logged error, when it could not be written; the values stay
/// in memory and a later Save tries again.
bool Save();

}  // namespace cd::Settings
