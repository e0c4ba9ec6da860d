// The platform's root object: every class that appears in a message answers its own name.
#pragma once

class TObject {
public:
  TObject() = default;
  TObject(const TObject&) = default;
  TObject& operator=(const TObject&) = default;
  virtual ~TObject() = default;
  virtual const char16_t* ClassName() const { return u"TObject"; }
};

// Declares the run-time class name of a class (messages begin with it).
#define TBX_CLASS_NAME(N)                                                                          \
public:                                                                                            \
  const char16_t* ClassName() const override { return u"" #N; }
