/*
 * Looks up the texts of the tree's errors by message number in the container library's messages,
 * so that rbtree.h need not include vectors.h.
 */
#include "containers/rbtree.h"

#include "containers/vectors.h"

std::u16string RBTreeMsgBOF() { return VectorMessage(IDS_VEC_BOF_REACHED); }
std::u16string RBTreeMsgEOF() { return VectorMessage(IDS_VEC_EOF_REACHED); }
std::u16string RBTreeMsgNoCurrent() { return VectorMessage(IDS_VEC_NO_CURRENT_VALUE); }
std::u16string RBTreeMsgWrongFormat() { return VectorMessage(IDS_VEC_WRONG_STREAM_FORMAT); }
std::u16string RBTreeMsgKeyNotFound() { return VectorMessage(IDS_VEC_KEY_NOT_FOUND); }
