// The red-black tree with a sentinel node, written once for every key and value kind:
// the item TTreeData, the tree TRBTree with its node TNode, the cursor TRBTreeIterator
// and the key/value layer TDic. With the value kind void the item is the key alone.
//
// No item ever moves to another node: deletion relinks the successor's node into the
// deleted node's place, so value addresses and cursors stay valid while other entries
// are inserted and deleted.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "core/basestream.h"
#include "core/zyxsys.h"

class ERBTreeError : public Exception {
  TBX_CLASS_NAME(ERBTreeError)
public:
  using Exception::Exception;
};

class EDicError : public Exception {
  TBX_CLASS_NAME(EDicError)
public:
  using Exception::Exception;
};

// The container library's message texts the trees use.
std::u16string RBTreeMsgBOF();
std::u16string RBTreeMsgEOF();
std::u16string RBTreeMsgNoCurrent();
std::u16string RBTreeMsgWrongFormat();
std::u16string RBTreeMsgKeyNotFound();

enum class nodeColor : uint8_t { BLACK = 0, RED = 1 };

template <class K, class V>
struct TTreeData {
  K Key{};
  V Data{};
};

template <class K, class V>
struct TRBItem {
  using Type = TTreeData<K, V>;
  static const K& KeyOf(const Type& I) { return I.Key; }
};
template <class K>
struct TRBItem<K, void> {
  using Type = K;
  static const K& KeyOf(const K& I) { return I; }
};

// Key orders: signed integers, unsigned pointer-sized numbers, and a compare function
// given to the constructor (text keys).
struct TSignedKeyCmp {
  int operator()(int32_t A, int32_t B) const { return A < B ? -1 : (A > B ? 1 : 0); }
};
struct TUnsignedKeyCmp {
  int operator()(uintptr_t A, uintptr_t B) const { return A < B ? -1 : (A > B ? 1 : 0); }
};
using TRBTreeCompareFunc = int (*)(const std::u16string& A, const std::u16string& B);
struct TFuncKeyCmp {
  TRBTreeCompareFunc CMP = nullptr;
  int operator()(const std::u16string& A, const std::u16string& B) const { return CMP(A, B); }
};

template <class Tree>
class TRBTreeIterator;

template <class K, class V, class Cmp>
class TRBTree : public TBaseObject {
  TBX_CLASS_NAME(TRBTree)
public:
  using TKey = K;
  using TItem = typename TRBItem<K, V>::Type;
  struct TNode {
    TNode* left = nullptr;
    TNode* right = nullptr;
    TNode* parent = nullptr;
    nodeColor color = nodeColor::BLACK;
    TItem data{};
  };
  using PNode = TNode*;
  using TTraverseProc = std::function<void(const TItem&)>;
  using TTraverseFunc = std::function<bool(const TItem&)>;

  TRBTree() requires std::is_empty_v<Cmp> { Init(); }
  explicit TRBTree(Cmp ACmp) : CMP(ACmp) { Init(); }
  TRBTree(const TRBTree&) = delete;
  TRBTree& operator=(const TRBTree&) = delete;
  ~TRBTree() override {
    Clear();
    delete sentinel;
  }

  void Clear() {
    FreeSubtree(root);
    root = TNIL;
    FCount = 0;
  }

  // A node-for-node copy of ATree (same shape and colours); nil empties this tree.
  // Assigning a tree to itself changes nothing.
  void Assign(const TRBTree* ATree) {
    if (ATree == this) return;
    Clear();
    if (!ATree || ATree->root == ATree->TNIL) return;
    root = CopySubtree(ATree, ATree->root, nullptr);
    FCount = ATree->FCount;
  }

  bool IsEmpty() const { return FCount == 0; }
  int32_t Count() const { return FCount; }

  // False when the key is stored already; the stored item keeps its value.
  bool Add(const TItem& Item) {
    bool inserted;
    InsertNode(TItem(Item), inserted);
    return inserted;
  }
  bool Find(const TItem& Item) const { return FindNode(KeyOf(Item)) != nullptr; }
  bool FindLessEqual(const TItem& Item, TItem& FoundItem) const {
    PNode n = FindLessEqualNode(KeyOf(Item));
    if (n) FoundItem = n->data;
    return n != nullptr;
  }
  bool FindGreaterEqual(const TItem& Item, TItem& FoundItem) const {
    PNode n = FindGreaterEqualNode(KeyOf(Item));
    if (n) FoundItem = n->data;
    return n != nullptr;
  }
  void Delete(const TItem& Item) { DeleteNode(FindNode(KeyOf(Item))); }
  // Replaces OldItem by NewItem. When NewItem's key belongs to another stored item the
  // tree stays as it is and the answer is false.
  bool ChangeItem(const TItem& OldItem, const TItem& NewItem) {
    PNode old = FindNode(KeyOf(OldItem));
    if (!old) DeleteNode(nullptr); // raises
    if (CMP(KeyOf(NewItem), KeyOf(OldItem)) != 0 && FindNode(KeyOf(NewItem))) return false;
    DeleteNode(old);
    return Add(NewItem);
  }
  TItem Min() const { return CheckedNode(MinNode())->data; }
  TItem Max() const { return CheckedNode(MaxNode())->data; }

  // Pre-order: a node, its left subtree, its right subtree.
  void Traversal(const TTraverseProc& TraverseProc) const {
    if (TraverseProc) PreOrder(root, TraverseProc);
  }
  void UpwardTraversal(const TTraverseProc& TraverseProc) const {
    if (TraverseProc) InOrder(root, TraverseProc, &TNode::left);
  }
  void DownwardTraversal(const TTraverseProc& TraverseProc) const {
    if (TraverseProc) InOrder(root, TraverseProc, &TNode::right);
  }
  // The first item in ascending key order that passes; AData is untouched when none does.
  bool FirstThat(const TTraverseFunc& ATraverseProc, TItem& AData) const {
    PNode n = ATraverseProc ? FirstPassing(root, ATraverseProc, &TNode::left) : nullptr;
    if (n) AData = n->data;
    return n != nullptr;
  }
  bool LastThat(const TTraverseFunc& ATraverseProc, TItem& AData) const {
    PNode n = ATraverseProc ? FirstPassing(root, ATraverseProc, &TNode::right) : nullptr;
    if (n) AData = n->data;
    return n != nullptr;
  }

  // Every item in ascending key order, writable; F must not insert or delete.
  template <class F>
  void ForEachItem(F&& Action) {
    for (PNode n = MinNode(); n; n = Successor(n)) Action(n->data);
  }
  template <class F>
  void ForEachItem(F&& Action) const {
    for (PNode n = MinNode(); n; n = Successor(n)) Action(std::as_const(n->data));
  }

  void WriteToStream(TBaseStream& VStream);
  void ReadFromStream(TBaseStream& VStream);

  // The item form of the stored form; the base has none.
  virtual void WriteItem(TBaseStream& VStream, const TItem& Item) { RaiseAbstractUnknown(); }
  virtual void ReadItem(TBaseStream& VStream, TItem& Item) { RaiseAbstractUnknown(); }

protected:
  static const K& KeyOf(const TItem& I) { return TRBItem<K, V>::KeyOf(I); }

  PNode FindNode(const K& Key) const {
    PNode x = root;
    while (x != TNIL) {
      int c = CMP(Key, KeyOf(x->data));
      if (c == 0) return x;
      x = c < 0 ? x->left : x->right;
    }
    return nullptr;
  }
  PNode FindLessEqualNode(const K& Key) const { return FindNearest(Key, 1); }
  PNode FindGreaterEqualNode(const K& Key) const { return FindNearest(Key, -1); }
  // The node of the key, or the nearest on the side of Side (1: below, -1: above).
  PNode FindNearest(const K& Key, int Side) const {
    PNode x = root, found = nullptr;
    while (x != TNIL) {
      int c = CMP(Key, KeyOf(x->data));
      if (c == 0) return x;
      if ((c > 0) == (Side > 0)) found = x;
      x = c < 0 ? x->left : x->right;
    }
    return found;
  }
  PNode MinNode() const { return FCount > 0 ? Extreme(root, &TNode::left) : nullptr; }
  PNode MaxNode() const { return FCount > 0 ? Extreme(root, &TNode::right) : nullptr; }
  PNode CheckedNode(PNode N) const {
    if (!N) throw ERBTreeError(RBTreeMsgNoCurrent());
    return N;
  }

  // Inserts Item, or answers the node that holds its key already.
  PNode InsertNode(TItem&& Item, bool& Inserted) {
    PNode x = root, p = nullptr;
    int c = 0;
    const K& key = KeyOf(Item);
    while (x != TNIL) {
      c = CMP(key, KeyOf(x->data));
      if (c == 0) {
        Inserted = false;
        return x;
      }
      p = x;
      x = c < 0 ? x->left : x->right;
    }
    PNode n = new TNode{TNIL, TNIL, p, nodeColor::RED, std::move(Item)};
    if (!p)
      root = n;
    else if (c < 0)
      p->left = n;
    else
      p->right = n;
    InsertFixup(n);
    Inserted = true;
    ++FCount;
    return n;
  }

  void DeleteNode(PNode z) {
    if (!z || z == TNIL) throw ERBTreeError(u"TRBTree.DeleteNode: invalid node");
    PNode y = (z->left == TNIL || z->right == TNIL) ? z : Successor(z);
    PNode x = y->left != TNIL ? y->left : y->right;
    x->parent = y->parent;
    if (!y->parent)
      root = x;
    else if (y == y->parent->left)
      y->parent->left = x;
    else
      y->parent->right = x;
    if (y->color == nodeColor::BLACK) DeleteFixup(x);
    if (y != z) {
      // The successor's node takes z's place with z's links and colour.
      if (z->parent) {
        if (z == z->parent->left)
          z->parent->left = y;
        else
          z->parent->right = y;
      }
      z->left->parent = y;
      z->right->parent = y;
      y->left = z->left;
      y->right = z->right;
      y->parent = z->parent;
      y->color = z->color;
      if (z == root) root = y;
    }
    delete z;
    --FCount;
  }

  // A child link: &TNode::left or &TNode::right; the mirror-image steps take the two
  // sides as arguments.
  using TLink = PNode TNode::*;
  static TLink Other(TLink L) { return L == &TNode::left ? &TNode::right : &TNode::left; }

  // The last node reached from x by following L.
  PNode Extreme(PNode x, TLink L) const {
    while (x->*L != TNIL) x = x->*L;
    return x;
  }
  // The in-order neighbour of x on side L (right: the successor); nil when there is none.
  PNode Neighbour(PNode x, TLink L) const {
    if (x->*L != TNIL) return Extreme(x->*L, Other(L));
    PNode p = x->parent;
    while (p && x == p->*L) {
      x = p;
      p = p->parent;
    }
    return p;
  }
  PNode Successor(PNode x) const { return Neighbour(x, &TNode::right); }
  PNode Predecessor(PNode x) const { return Neighbour(x, &TNode::left); }

  // Turns x down to side L; its child on the other side takes its place.
  void Rotate(PNode x, TLink L) {
    TLink R = Other(L);
    PNode y = x->*R;
    x->*R = y->*L;
    if (y->*L != TNIL) (y->*L)->parent = x;
    if (y != TNIL) y->parent = x->parent;
    if (!x->parent)
      root = y;
    else if (x == x->parent->*L)
      x->parent->*L = y;
    else
      x->parent->*R = y;
    y->*L = x;
    if (x != TNIL) x->parent = y;
  }
  void RotateLeft(PNode x) { Rotate(x, &TNode::left); }
  void RotateRight(PNode x) { Rotate(x, &TNode::right); }

  PNode sentinel = nullptr;
  PNode root = nullptr;
  PNode TNIL = nullptr;
  int32_t FCount = 0;
  [[no_unique_address]] Cmp CMP{};

  template <class Tree>
  friend class TRBTreeIterator;

private:
  void Init() {
    sentinel = new TNode{};
    sentinel->left = sentinel->right = sentinel;
    root = TNIL = sentinel;
  }

  void InsertFixup(PNode x) {
    while (x != root && x->parent->color == nodeColor::RED) {
      PNode g = x->parent->parent;
      TLink L = x->parent == g->left ? &TNode::left : &TNode::right;
      TLink R = Other(L);
      PNode y = g->*R; // the uncle
      if (y->color == nodeColor::RED) {
        x->parent->color = nodeColor::BLACK;
        y->color = nodeColor::BLACK;
        g->color = nodeColor::RED;
        x = g;
      } else {
        if (x == x->parent->*R) {
          x = x->parent;
          Rotate(x, L);
        }
        x->parent->color = nodeColor::BLACK;
        x->parent->parent->color = nodeColor::RED;
        Rotate(x->parent->parent, R);
      }
    }
    root->color = nodeColor::BLACK;
  }

  void DeleteFixup(PNode x) {
    while (x != root && x->color == nodeColor::BLACK) {
      TLink L = x == x->parent->left ? &TNode::left : &TNode::right;
      TLink R = Other(L);
      PNode w = x->parent->*R; // the sibling
      if (w->color == nodeColor::RED) {
        w->color = nodeColor::BLACK;
        x->parent->color = nodeColor::RED;
        Rotate(x->parent, L);
        w = x->parent->*R;
      }
      if ((w->*L)->color == nodeColor::BLACK && (w->*R)->color == nodeColor::BLACK) {
        w->color = nodeColor::RED;
        x = x->parent;
      } else {
        if ((w->*R)->color == nodeColor::BLACK) {
          (w->*L)->color = nodeColor::BLACK;
          w->color = nodeColor::RED;
          Rotate(w, R);
          w = x->parent->*R;
        }
        w->color = x->parent->color;
        x->parent->color = nodeColor::BLACK;
        (w->*R)->color = nodeColor::BLACK;
        Rotate(x->parent, L);
        x = root;
      }
    }
    x->color = nodeColor::BLACK;
  }

  void FreeSubtree(PNode x) {
    if (x == TNIL) return;
    FreeSubtree(x->left);
    FreeSubtree(x->right);
    delete x;
  }
  PNode CopySubtree(const TRBTree* Src, PNode s, PNode parent) {
    if (s == Src->TNIL) return TNIL;
    PNode n = new TNode{TNIL, TNIL, parent, s->color, s->data};
    n->left = CopySubtree(Src, s->left, n);
    n->right = CopySubtree(Src, s->right, n);
    return n;
  }
  void PreOrder(PNode x, const TTraverseProc& P) const {
    if (x == TNIL) return;
    P(x->data);
    PreOrder(x->left, P);
    PreOrder(x->right, P);
  }
  // In key order from side L (left: ascending).
  void InOrder(PNode x, const TTraverseProc& P, TLink L) const {
    if (x == TNIL) return;
    InOrder(x->*L, P, L);
    P(x->data);
    InOrder(x->*Other(L), P, L);
  }
  // The first node from side L whose item passes.
  PNode FirstPassing(PNode x, const TTraverseFunc& F, TLink L) const {
    if (x == TNIL) return nullptr;
    if (PNode n = FirstPassing(x->*L, F, L)) return n;
    if (F(x->data)) return x;
    return FirstPassing(x->*Other(L), F, L);
  }
};

// A cursor over a tree in key order; a plain object that owns nothing.
template <class Tree>
class TRBTreeIterator : public TBaseObject {
  TBX_CLASS_NAME(TRBTreeIterator)
public:
  using TItem = typename Tree::TItem;
  using PNode = typename Tree::PNode;

  explicit TRBTreeIterator(Tree* ARBTree) : FRBTree(ARBTree) { First(); }

  bool First() { return Stand(FRBTree->MinNode()); }
  bool Last() { return Stand(FRBTree->MaxNode()); }
  bool Next() { return Move(true); }
  bool Prior() { return Move(false); }
  bool Find(const typename Tree::TKey& Key) {
    PNode n = FRBTree->FindNode(Key);
    if (!n) return false;
    FCurrent = n;
    FBOF = FEOF = false;
    return true;
  }
  // The item under the cursor; after Next answered false still the last item.
  const TItem& Data() const {
    if (!FCurrent) throw ERBTreeError(RBTreeMsgNoCurrent());
    return FCurrent->data;
  }
  bool BOF() const { return FBOF; }
  bool EOF_() const { return FEOF; }
  PNode CurrentNode() const { return FCurrent; }

private:
  // One step; at the end the cursor stays on the last item it reached.
  bool Move(bool Forward) {
    bool& atEnd = Forward ? FEOF : FBOF;
    if (atEnd) throw ERBTreeError(Forward ? RBTreeMsgEOF() : RBTreeMsgBOF());
    (Forward ? FBOF : FEOF) = false;
    PNode n = Forward ? FRBTree->Successor(FCurrent) : FRBTree->Predecessor(FCurrent);
    if (!n) {
      atEnd = true;
      return false;
    }
    FCurrent = n;
    return true;
  }

  bool Stand(PNode N) {
    FCurrent = N;
    FBOF = FEOF = (N == nullptr);
    return N != nullptr;
  }

  Tree* FRBTree;
  PNode FCurrent = nullptr;
  bool FBOF = true;
  bool FEOF = true;
};

// The key/value layer.
template <class K, class V, class Cmp>
class TDic : public TRBTree<K, V, Cmp> {
  using Base = TRBTree<K, V, Cmp>;
  TBX_CLASS_NAME(TDic)
public:
  using typename Base::PNode;
  using typename Base::TItem;
  using TValue = V;
  using PDicData = V*;
  using Base::Add;
  using Base::Base;
  using Base::Delete;
  using Base::Find;
  using Base::FindGreaterEqual;
  using Base::FindLessEqual;

  // Replaces the value of a stored key (answering false) or inserts a new entry.
  bool Add(const K& AKey, const V& AData) {
    bool isNew;
    *FindOrAdd(AKey, isNew) = AData;
    return isNew;
  }
  bool Find(const K& AKey) const { return this->FindNode(AKey) != nullptr; }
  bool FindLessEqual(const K& AKey, K& FoundKey, V& FoundData) const {
    return Found(this->FindLessEqualNode(AKey), FoundKey, FoundData);
  }
  bool FindGreaterEqual(const K& AKey, K& FoundKey, V& FoundData) const {
    return Found(this->FindGreaterEqualNode(AKey), FoundKey, FoundData);
  }
  void Delete(const K& AKey) { this->DeleteNode(CheckedKey(AKey)); }
  bool DeleteIfExists(const K& AKey) {
    PNode n = this->FindNode(AKey);
    if (n) this->DeleteNode(n);
    return n != nullptr;
  }
  const V& Data(const K& AKey) const { return CheckedKey(AKey)->data.Data; }
  PDicData PData(const K& AKey) const {
    PNode n = this->FindNode(AKey);
    return n ? &n->data.Data : nullptr;
  }
  // The value slot of the key's entry, inserted first (with an empty value) when absent.
  PDicData FindOrAdd(const K& AKey, bool& IsNew) {
    PNode n = this->InsertNode(TItem{AKey, V{}}, IsNew);
    return &n->data.Data;
  }
  // Deletes the entry whose value slot is AFoundData (from PData or FindOrAdd).
  void DeleteFoundData(PDicData AFoundData) {
    if (!AFoundData) return;
    auto offset = reinterpret_cast<char*>(&this->sentinel->data.Data) -
                  reinterpret_cast<char*>(this->sentinel);
    auto n = reinterpret_cast<PNode>(reinterpret_cast<char*>(AFoundData) - offset);
    if (this->FindNode(n->data.Key) != n) throw ERBTreeError(u"TRBTree.DeleteNode: invalid node");
    this->DeleteNode(n);
  }

  // Pointer values: the dictionary frees objects only through these.
  void FreeAndDelete(const K& AKey) requires std::is_pointer_v<V> {
    PNode n = CheckedKey(AKey);
    delete n->data.Data;
    this->DeleteNode(n);
  }
  bool FreeAndDeleteIfExists(const K& AKey) requires std::is_pointer_v<V> {
    PNode n = this->FindNode(AKey);
    if (!n) return false;
    delete n->data.Data;
    this->DeleteNode(n);
    return true;
  }
  // Frees every object; the entries stay with values no longer valid.
  void FreeItems() requires std::is_pointer_v<V> {
    this->Traversal([](const TItem& I) { delete I.Data; });
  }

private:
  PNode CheckedKey(const K& AKey) const {
    PNode n = this->FindNode(AKey);
    if (!n) throw EDicError(RBTreeMsgKeyNotFound());
    return n;
  }
  static bool Found(PNode N, K& FoundKey, V& FoundData) {
    if (!N) return false;
    FoundKey = N->data.Key;
    FoundData = N->data.Data;
    return true;
  }
};

// The stored form: a word chunk (version 0) holding the count and the items in ascending
// key order.
template <class K, class V, class Cmp>
void TRBTree<K, V, Cmp>::WriteToStream(TBaseStream& VStream) {
  VStream.StartStoreW(0);
  VStream.WriteInt32(FCount);
  TRBTreeIterator<TRBTree> it(this);
  while (!it.EOF_()) {
    WriteItem(VStream, it.Data());
    it.Next();
  }
  VStream.EndStore();
}

template <class K, class V, class Cmp>
void TRBTree<K, V, Cmp>::ReadFromStream(TBaseStream& VStream) {
  Clear();
  uint16_t version = 0;
  VStream.StartLoadW(version);
  if (version != 0) {
    VStream.EndLoad(); // leave the stream where the chunk ends
    throw ERBTreeError(RBTreeMsgWrongFormat());
  }
  int32_t n = VStream.ReadInt32();
  // A damaged count must not keep the loop running over a failed stream.
  for (int32_t i = 0; i < n && VStream.Valid(); ++i) {
    TItem item{};
    ReadItem(VStream, item);
    if (!VStream.Valid()) break;
    Add(item); // a key read twice keeps its first item
  }
  VStream.EndLoad();
}
