#pragma once
// The engine's own error kinds. The frame loop catches any of them per
// callback, logs it with the object and component name, and goes on.

#include <stdexcept>
#include <string>

namespace cd {

/// Base of every error the engine raises on purpose.
class EngineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// An empty reference (never set, or its target destroyed) was used.
class MissingReferenceError : public EngineError {
 public:
  using EngineError::EngineError;
};

/// A scene name or build index that the build list does not hold.
class SceneNotFoundError : public EngineError {
 public:
  using EngineError::EngineError;
};

/// An index outside the valid range of an engine container.
class IndexOutOfRangeError : public EngineError {
 public:
  using EngineError::EngineError;
};

/// Malformed scene, prefab or asset data. `what()` is the whole one-line
/// report: FILE:LINE:COLUMN: object 'X', component 'Y', field 'z': reason.
class DataError : public EngineError {
 public:
  struct Where {
    std::string file;
    int line = 0;    // 1-based; 0 when unknown
    int column = 0;  // 1-based; 0 when unknown
    std::string object;
    std::string component;
    std::string field;
  };

  DataError(Where where, const std::string& reason);

  const Where& where() const { return where_; }
  const std::string& reason() const { return reason_; }

  static std::string Format(const Where& where, const std::string& reason);

 private:
  Where where_;
  std::string reason_;
};

}  // namespace cd
