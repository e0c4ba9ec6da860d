#include "containers/rbtree.h"

std::u16string RBTreeMsgBOF() { return u"BOF reached"; }
std::u16string RBTreeMsgEOF() { return u"EOF reached"; }
std::u16string RBTreeMsgNoCurrent() { return u"No current value."; }
std::u16string RBTreeMsgWrongFormat() { return u"Wrong stream format."; }
std::u16string RBTreeMsgKeyNotFound() { return u"Key not found."; }
