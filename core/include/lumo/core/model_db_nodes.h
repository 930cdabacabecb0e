// Decoded records of the model database: the node of each item kind and the elements
// of their arrays. Every node and every block it owns comes from TrackedAlloc and is
// freed with FreeModelDbNode.
#pragma once

#include "win32/base.h"

namespace lumo::core {

// 16-bit result of the model database layer.
using ModelDbStatus = WORD;
inline constexpr ModelDbStatus kModelDbOk = 0;
inline constexpr ModelDbStatus kModelDbFailure = 1;  // bad argument, damaged data, read past the end
inline constexpr ModelDbStatus kModelDbNotFound = 2;
inline constexpr ModelDbStatus kModelDbNoMemory = 4;
inline constexpr ModelDbStatus kModelDbBadVersion = 8;

// Item kinds (`ModelDbNodeKind`).
enum ModelDbNodeKind : WORD {
  kNodeHeader = 1,
  kNodeOptionList = 3,      // ChoiceListNode of installed options (769-801)
  kNodeChoiceList = 4,      // ChoiceListNode of any other setting and the model lists
  kNodeInputSource = 5,     // SourceRecordNode
  kNodeOutputBin = 6,       // SourceRecordNode
  kNodeConstraint7 = 7,     // ConstraintNode, addressed by position
  kNodeConstraint8 = 8,     // ConstraintNode
  kNodeIllustration = 9,
  kNodePaper = 10,
  kNodeDeviceFont = 11,
  kNodeBitmap = 12,
  kNodeOptionChoice = 13,   // ChoiceNode under a kind-3 list
  kNodeChoice = 14,         // ChoiceNode under a kind-4 list
  kNodeConditionTexts = 15,
  kNodeConditionBytes = 16,
  kNodeSizeRange = 17,
  kNodeDataBlob = 18,
  kNodeModelString = 19,
};

// `SettingValueType` codes as the model database stores them.
inline constexpr WORD kValueFlag = 1;
inline constexpr WORD kValueI16 = 5;
inline constexpr WORD kValueU16 = 6;
inline constexpr WORD kValueI32 = 10;
inline constexpr WORD kValueU32 = 11;
inline constexpr WORD kValueText = 20;
inline constexpr WORD kValueFloat = 30;

// Element kind codes of ReadElementArray.
inline constexpr WORD kElementNodeRef = 515;
inline constexpr WORD kElementTypedCondition = 517;
inline constexpr WORD kElementSizedRef = 518;
inline constexpr WORD kElementValuePair = 519;
inline constexpr WORD kElementLinkedCondition = 521;

struct ValuePair {
  WORD first;
  WORD second;
};

// A condition on one setting. `value` is owned: a four-byte flag for type 1, a UTF-16
// text with terminator for type 20, else the stored bytes; null when the length is 0.
struct TypedCondition {
  WORD reserved;
  BYTE op;
  WORD settingId;
  BYTE valueType;
  WORD valueLength;  // bytes of `value`
  BYTE* value;
};

struct LinkedCondition {
  TypedCondition condition;
  BYTE link;
};

struct SizedRef {
  WORD width;
  WORD height;
  WORD bitmapId;
};

// An array of a record: count and an owned block of decoded elements (null when empty).
template <typename T>
struct NodeArray {
  WORD count;
  T* items;
};

// Common head of every node.
struct ModelDbNode {
  WORD id;
  WORD kind;
  WORD selector;   // 2 main file, 1 linked file
  WORD nameBytes;  // UTF-16 bytes of `name` with its terminator; 0 without a name
  WCHAR* name;
};

struct ModelHeaderNode {
  ModelDbNode head;
  WCHAR* title;
  WCHAR* modelName;
  WCHAR* linkedName;
  WORD major;
  WORD minor;
  WORD build;
};

struct ChoiceListNode {  // kinds 3 and 4
  ModelDbNode head;
  BYTE listKind;
  WORD defaultChoice;  // 1-based position in `choices`; 0 none
  WORD ref;
  NodeArray<WORD> choices;
  NodeArray<WORD> refs2;
  NodeArray<WORD> refs3;
};

struct SourceRecordNode {  // kinds 5 and 6
  ModelDbNode head;
  WORD rangeId;
  ValuePair first;
  ValuePair second;
  WORD deviceCode;
  NodeArray<WORD> refs;
};

struct ConstraintNode {  // kinds 7 and 8
  ModelDbNode head;
  TypedCondition rule;
  WORD value;
  NodeArray<LinkedCondition> linked;
  NodeArray<TypedCondition> conditions;
};

struct IllustrationNode {  // kind 9
  ModelDbNode head;
  NodeArray<LinkedCondition> conditions;
  SizedRef picture;
};

struct PaperNode {  // kind 10; sizes in 0.1 mm
  ModelDbNode head;
  BYTE unused1;
  ValuePair sizeMin;       // width, length
  ValuePair sizeMax;
  ValuePair printableMin;
  ValuePair printableMax;
  ValuePair marginLeftBottom;
  ValuePair marginRightTop;
  WORD deviceCode;  // 81 none
  WORD unused2;
};

struct DeviceFontNode {  // kind 11
  ModelDbNode head;
  WCHAR* secondName;
  NodeArray<WCHAR*> families;  // TrueType family names the font stands for
  NodeArray<WCHAR*> secondList;
  WORD rawLength;
  BYTE* raw;
  WORD word1;
  WORD word2;
  DWORD dataSize;
  BYTE* data;  // null when read without the full flag
};

struct BitmapNode {  // kind 12
  ModelDbNode head;
  BYTE format;
  WORD width;
  WORD height;
  DWORD dibSize;
  BYTE* dib;  // the bitmap without its 14-byte file header; null without the full flag
};

struct ChoiceNode {  // kinds 13 and 14
  ModelDbNode head;
  WORD targetKind;
  WORD targetId;
  WORD ref;
  NodeArray<WORD> refs1;
  NodeArray<WORD> refs2;
  BYTE valueType;
  WORD valueLength;  // bytes of `value`
  BYTE* value;       // as in TypedCondition
};

struct ConditionTextsNode {  // kind 15
  ModelDbNode head;
  WORD value;
  NodeArray<LinkedCondition> conditions;
  WCHAR* secondName;  // the first name is head.name
};

struct ConditionBytesNode {  // kind 16
  ModelDbNode head;
  NodeArray<LinkedCondition> conditions;
  BYTE byte1;
  BYTE byte2;
  WORD length;
  BYTE* bytes;
};

struct SizeRangeNode {  // kind 17
  ModelDbNode head;
  ValuePair first;
  ValuePair second;
};

struct DataBlobNode {  // kind 18
  ModelDbNode head;
  DWORD size;
  BYTE* data;  // null without the full flag
};

struct ModelStringNode {  // kind 19: the text is head.name
  ModelDbNode head;
};

// A zero-filled node of kind 1-19 with its kind set; null for another kind or no memory.
ModelDbNode* AllocModelDbNode(WORD kind);
// Frees *node and all it owns with the routine of `kind` (-1: the node's own kind; 0 or
// a number that is not a kind: one plain block) and clears *node. 0 when freed; 1 for
// a null pointer or node, or a node that is not of the given kind.
int FreeModelDbNode(ModelDbNode** node, int kind);

// The node as its kind's structure, or null when its kind is not one of `kinds`.
template <typename T>
T* NodeAs(ModelDbNode* node, WORD kindA, WORD kindB = 0) {
  if (node == nullptr || (node->kind != kindA && (kindB == 0 || node->kind != kindB))) return nullptr;
  return reinterpret_cast<T*>(node);
}

}  // namespace lumo::core
