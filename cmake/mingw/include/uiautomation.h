// The UI Automation provider interfaces, enums and ids JUCE's accessibility
// uses, which mingw-w64 10 lacks; layouts and values as in the Windows SDK.
#pragma once

// uiautomationcoreapi.h names a parameter 'new', which C++ refuses.
#define new new_value
#include_next <uiautomation.h>
#undef new

#ifdef __cplusplus

// Two doubles, 16 bytes, passed by value to ITextProvider::RangeFromPoint. The layout is part of
// the binary contract with the UI Automation core, so the fields must keep their type and order.
struct UiaPoint
{
    double x;
    double y;
};

// None of these enums gives explicit values, so an enumerator's position is its value: here
// Collapsed is 0, Expanded 1, PartiallyExpanded 2 and LeafNode 3. The numbers cross the COM
// boundary, so reordering or inserting one would still compile but tell clients something else.
enum ExpandCollapseState { ExpandCollapseState_Collapsed, ExpandCollapseState_Expanded,
                           ExpandCollapseState_PartiallyExpanded, ExpandCollapseState_LeafNode };
// Names one end of a range. CompareEndpoints and MoveEndpointByRange take two of these, one for
// each range, so the end of one range can be measured against the start of another.
enum TextPatternRangeEndpoint { TextPatternRangeEndpoint_Start, TextPatternRangeEndpoint_End };
enum TextUnit { TextUnit_Character, TextUnit_Format, TextUnit_Word, TextUnit_Line,
                TextUnit_Paragraph, TextUnit_Page, TextUnit_Document };
enum SupportedTextSelection { SupportedTextSelection_None, SupportedTextSelection_Single,
                              SupportedTextSelection_Multiple };
// Where a line wraps, one text offset is both the end of the upper line and the start of the lower
// one. This value, reported for UIA_CaretPositionAttributeId, tells the two apart.
enum CaretPosition { CaretPosition_Unknown, CaretPosition_EndOfLine, CaretPosition_BeginningOfLine };
enum ToggleState { ToggleState_Off, ToggleState_On, ToggleState_Indeterminate };
// These numbers do not match the SW_ constants of ShowWindow: Maximized is 1 here while
// SW_SHOWMAXIMIZED is 3. Converting between them takes a mapping, not a cast.
enum WindowVisualState { WindowVisualState_Normal, WindowVisualState_Maximized, WindowVisualState_Minimized };
enum WindowInteractionState { WindowInteractionState_Running, WindowInteractionState_Closing,
                              WindowInteractionState_ReadyForUserInteraction,
                              WindowInteractionState_BlockedByModalWindow, WindowInteractionState_NotResponding };
enum RowOrColumnMajor { RowOrColumnMajor_RowMajor, RowOrColumnMajor_ColumnMajor, RowOrColumnMajor_Indeterminate };
// Zero is not "do not scroll": the order gives LargeDecrement 0, SmallDecrement 1, NoAmount 2,
// LargeIncrement 3 and SmallIncrement 4. A zero-initialised value therefore means a large step
// back, and the large step comes before the small one in both directions.
enum ScrollAmount { ScrollAmount_LargeDecrement, ScrollAmount_SmallDecrement, ScrollAmount_NoAmount,
                    ScrollAmount_LargeIncrement, ScrollAmount_SmallIncrement };

// The pattern and property ids are in mingw-w64's uiautomationclient.h.
constexpr long UIA_StructureChangedEventId = 20002;
// The ids are fixed by Windows and have gaps, so none can be derived from its neighbour: menu
// opened is 20003, but menu closed is 20007. A constexpr at namespace scope has internal linkage,
// so several sources can include the header without duplicate symbols.
constexpr long UIA_MenuOpenedEventId = 20003;
constexpr long UIA_AutomationFocusChangedEventId = 20005;
constexpr long UIA_MenuClosedEventId = 20007;
constexpr long UIA_LayoutInvalidatedEventId = 20008;
constexpr long UIA_Invoke_InvokedEventId = 20009;
constexpr long UIA_SelectionItem_ElementSelectedEventId = 20012;
constexpr long UIA_Text_TextSelectionChangedEventId = 20014;
constexpr long UIA_Text_TextChangedEventId = 20015;
constexpr long UIA_Window_WindowOpenedEventId = 20016;
constexpr long UIA_Window_WindowClosedEventId = 20017;
// Attribute ids are a separate number range from the events above and the control types below.
// They are what a client passes as attributeId to ITextRangeProvider::GetAttributeValue and
// FindAttribute.
constexpr long UIA_IsReadOnlyAttributeId = 40015;
constexpr long UIA_CaretPositionAttributeId = 40038;
// Control type ids count from 50000. The gaps, such as 50001 and 50009, are ids this header does
// not declare, so the list must not be renumbered to close them.
constexpr long UIA_ButtonControlTypeId = 50000;
constexpr long UIA_CheckBoxControlTypeId = 50002;
constexpr long UIA_ComboBoxControlTypeId = 50003;
constexpr long UIA_EditControlTypeId = 50004;
constexpr long UIA_HyperlinkControlTypeId = 50005;
constexpr long UIA_ImageControlTypeId = 50006;
constexpr long UIA_ListItemControlTypeId = 50007;
constexpr long UIA_ListControlTypeId = 50008;
constexpr long UIA_MenuBarControlTypeId = 50010;
constexpr long UIA_MenuItemControlTypeId = 50011;
constexpr long UIA_ProgressBarControlTypeId = 50012;
constexpr long UIA_RadioButtonControlTypeId = 50013;
constexpr long UIA_ScrollBarControlTypeId = 50014;
constexpr long UIA_SliderControlTypeId = 50015;
constexpr long UIA_TextControlTypeId = 50020;
constexpr long UIA_ToolTipControlTypeId = 50022;
constexpr long UIA_TreeControlTypeId = 50023;
constexpr long UIA_TreeItemControlTypeId = 50024;
constexpr long UIA_CustomControlTypeId = 50025;
constexpr long UIA_GroupControlTypeId = 50026;
constexpr long UIA_DataItemControlTypeId = 50029;
constexpr long UIA_WindowControlTypeId = 50032;
constexpr long UIA_HeaderControlTypeId = 50034;
constexpr long UIA_HeaderItemControlTypeId = 50035;
constexpr long UIA_TableControlTypeId = 50036;

// The calling convention must match the caller's: on 32-bit x86 stdcall makes the callee clean the
// stack, and a mismatch would corrupt it. The HRESULT carries only success or failure, so results
// travel through the pointer parameters. The macro is undefined after the last interface to keep
// it out of the including sources.
#define QO_UIA_METHOD virtual HRESULT STDMETHODCALLTYPE

// Declaration order fixes the vtable. IUnknown takes slots 0 to 2, so the first method of an
// interface derived directly from it sits in slot 3, and methods must never be reordered, removed
// or inserted. GCC does not take the id from this string for __uuidof, which is why the table at
// the end repeats it.
MIDL_INTERFACE ("1d5df27c-8947-4425-b8d9-79787bb460b8") IRawElementProviderHwndOverride : public IUnknown
{
    QO_UIA_METHOD GetOverrideProviderForHwnd (HWND hwnd, IRawElementProviderSimple** pRetVal) = 0;
};

MIDL_INTERFACE ("d847d3a5-cab0-4a98-8c32-ecb45c59ad24") IExpandCollapseProvider : public IUnknown
{
    QO_UIA_METHOD Expand() = 0;
    QO_UIA_METHOD Collapse() = 0;
    QO_UIA_METHOD get_ExpandCollapseState (ExpandCollapseState* pRetVal) = 0;
};

// By the COM rule, an interface pointer returned through pRetVal carries a reference that the
// caller releases, so an implementation adds one before handing out the containing grid.
MIDL_INTERFACE ("d02541f1-fb81-4d64-ae32-f520f8a6dbd1") IGridItemProvider : public IUnknown
{
    QO_UIA_METHOD get_Row (int* pRetVal) = 0;
    QO_UIA_METHOD get_Column (int* pRetVal) = 0;
    QO_UIA_METHOD get_RowSpan (int* pRetVal) = 0;
    QO_UIA_METHOD get_ColumnSpan (int* pRetVal) = 0;
    QO_UIA_METHOD get_ContainingGrid (IRawElementProviderSimple** pRetVal) = 0;
};

// Row and column count from zero: in a grid of 3 rows and 2 columns the last cell is GetItem (2,
// 1).
MIDL_INTERFACE ("b17d6187-0907-464b-a168-0ef17a1572b1") IGridProvider : public IUnknown
{
    QO_UIA_METHOD GetItem (int row, int column, IRawElementProviderSimple** pRetVal) = 0;
    QO_UIA_METHOD get_RowCount (int* pRetVal) = 0;
    QO_UIA_METHOD get_ColumnCount (int* pRetVal) = 0;
};

// Derives from IUnknown, not from IGridItemProvider, so a client asks for the cell's row and
// column through a separate QueryInterface. The caller owns the returned arrays and destroys them.
MIDL_INTERFACE ("b9734fa6-771f-4d78-9c90-2517999349cd") ITableItemProvider : public IUnknown
{
    QO_UIA_METHOD GetRowHeaderItems (SAFEARRAY** pRetVal) = 0;
    QO_UIA_METHOD GetColumnHeaderItems (SAFEARRAY** pRetVal) = 0;
};

MIDL_INTERFACE ("9c860395-97b3-490a-b52a-858cc22af166") ITableProvider : public IUnknown
{
    QO_UIA_METHOD GetRowHeaders (SAFEARRAY** pRetVal) = 0;
    QO_UIA_METHOD GetColumnHeaders (SAFEARRAY** pRetVal) = 0;
    QO_UIA_METHOD get_RowOrColumnMajor (RowOrColumnMajor* pRetVal) = 0;
};

MIDL_INTERFACE ("54fcb24b-e18e-47a2-b4d3-eccbe77599a2") IInvokeProvider : public IUnknown
{
    QO_UIA_METHOD Invoke() = 0;
};

// Several getters share one signature, so swapping two of them, say get_Maximum and get_Minimum,
// would compile without a warning and exchange the answers clients get.
MIDL_INTERFACE ("36dc7aef-33e6-4691-afe1-2be7274b3d33") IRangeValueProvider : public IUnknown
{
    QO_UIA_METHOD SetValue (double val) = 0;
    QO_UIA_METHOD get_Value (double* pRetVal) = 0;
    QO_UIA_METHOD get_IsReadOnly (BOOL* pRetVal) = 0;
    QO_UIA_METHOD get_Maximum (double* pRetVal) = 0;
    QO_UIA_METHOD get_Minimum (double* pRetVal) = 0;
    QO_UIA_METHOD get_LargeChange (double* pRetVal) = 0;
    QO_UIA_METHOD get_SmallChange (double* pRetVal) = 0;
};

MIDL_INTERFACE ("fb8b03af-3bdf-48d4-bd36-1a65793be168") ISelectionProvider : public IUnknown
{
    QO_UIA_METHOD GetSelection (SAFEARRAY** pRetVal) = 0;
    QO_UIA_METHOD get_CanSelectMultiple (BOOL* pRetVal) = 0;
    QO_UIA_METHOD get_IsSelectionRequired (BOOL* pRetVal) = 0;
};

// Extends the base vtable: the three ISelectionProvider methods keep slots 3 to 5 and these four
// follow in 6 to 9, so a pointer to this interface also serves as an ISelectionProvider.
MIDL_INTERFACE ("14f68475-ee1c-44f6-a869-d239381f0fe7") ISelectionProvider2 : public ISelectionProvider
{
    QO_UIA_METHOD get_FirstSelectedItem (IRawElementProviderSimple** retVal) = 0;
    QO_UIA_METHOD get_LastSelectedItem (IRawElementProviderSimple** retVal) = 0;
    QO_UIA_METHOD get_CurrentSelectedItem (IRawElementProviderSimple** retVal) = 0;
    QO_UIA_METHOD get_ItemCount (int* retVal) = 0;
};

MIDL_INTERFACE ("2acad808-b2d4-452d-a407-91ff1ad167b2") ISelectionItemProvider : public IUnknown
{
    QO_UIA_METHOD Select() = 0;
    QO_UIA_METHOD AddToSelection() = 0;
    QO_UIA_METHOD RemoveFromSelection() = 0;
    QO_UIA_METHOD get_IsSelected (BOOL* pRetVal) = 0;
    QO_UIA_METHOD get_SelectionContainer (IRawElementProviderSimple** pRetVal) = 0;
};

// Declared before ITextProvider, whose methods name it. The count in Move and MoveEndpointByUnit
// is signed, negative meaning backward, and pRetVal receives the units really moved, which can be
// fewer at the edge of the text: asking for 5 with 3 left gives 3. A maxLength of -1 in GetText
// means no limit.
MIDL_INTERFACE ("5347ad7b-c355-46f8-aff5-909033582f63") ITextRangeProvider : public IUnknown
{
    QO_UIA_METHOD Clone (ITextRangeProvider** pRetVal) = 0;
    QO_UIA_METHOD Compare (ITextRangeProvider* range, BOOL* pRetVal) = 0;
    QO_UIA_METHOD CompareEndpoints (TextPatternRangeEndpoint endpoint, ITextRangeProvider* targetRange,
                                    TextPatternRangeEndpoint targetEndpoint, int* pRetVal) = 0;
    QO_UIA_METHOD ExpandToEnclosingUnit (TextUnit unit) = 0;
    QO_UIA_METHOD FindAttribute (TEXTATTRIBUTEID attributeId, VARIANT val, BOOL backward, ITextRangeProvider** pRetVal) = 0;
    QO_UIA_METHOD FindText (BSTR text, BOOL backward, BOOL ignoreCase, ITextRangeProvider** pRetVal) = 0;
    QO_UIA_METHOD GetAttributeValue (TEXTATTRIBUTEID attributeId, VARIANT* pRetVal) = 0;
    QO_UIA_METHOD GetBoundingRectangles (SAFEARRAY** pRetVal) = 0;
    QO_UIA_METHOD GetEnclosingElement (IRawElementProviderSimple** pRetVal) = 0;
    QO_UIA_METHOD GetText (int maxLength, BSTR* pRetVal) = 0;
    QO_UIA_METHOD Move (TextUnit unit, int count, int* pRetVal) = 0;
    QO_UIA_METHOD MoveEndpointByUnit (TextPatternRangeEndpoint endpoint, TextUnit unit, int count, int* pRetVal) = 0;
    QO_UIA_METHOD MoveEndpointByRange (TextPatternRangeEndpoint endpoint, ITextRangeProvider* targetRange,
                                       TextPatternRangeEndpoint targetEndpoint) = 0;
    QO_UIA_METHOD Select() = 0;
    QO_UIA_METHOD AddToSelection() = 0;
    QO_UIA_METHOD RemoveFromSelection() = 0;
    QO_UIA_METHOD ScrollIntoView (BOOL alignToTop) = 0;
    QO_UIA_METHOD GetChildren (SAFEARRAY** pRetVal) = 0;
};

// Only RangeFromPoint receives a struct by value, so UiaPoint must be complete by the time an
// implementation or caller is compiled.
MIDL_INTERFACE ("3589c92c-63f3-4367-99bb-ada653b77cf2") ITextProvider : public IUnknown
{
    QO_UIA_METHOD GetSelection (SAFEARRAY** pRetVal) = 0;
    QO_UIA_METHOD GetVisibleRanges (SAFEARRAY** pRetVal) = 0;
    QO_UIA_METHOD RangeFromChild (IRawElementProviderSimple* childElement, ITextRangeProvider** pRetVal) = 0;
    QO_UIA_METHOD RangeFromPoint (UiaPoint point, ITextRangeProvider** pRetVal) = 0;
    QO_UIA_METHOD get_DocumentRange (ITextRangeProvider** pRetVal) = 0;
    QO_UIA_METHOD get_SupportedTextSelection (SupportedTextSelection* pRetVal) = 0;
};

// Adds slots 9 and 10 after the six methods of ITextProvider. GetCaretRange has two outputs, so an
// implementation fills both isActive and pRetVal.
MIDL_INTERFACE ("0dc5e6ed-3e16-4bf1-8f9a-a979878bc195") ITextProvider2 : public ITextProvider
{
    QO_UIA_METHOD RangeFromAnnotation (IRawElementProviderSimple* annotationElement, ITextRangeProvider** pRetVal) = 0;
    QO_UIA_METHOD GetCaretRange (BOOL* isActive, ITextRangeProvider** pRetVal) = 0;
};

// There is no setter: a client that wants a given state calls Toggle and reads get_ToggleState
// until it matches.
MIDL_INTERFACE ("56d00bd0-c4f4-433c-a836-1a52a57e0892") IToggleProvider : public IUnknown
{
    QO_UIA_METHOD Toggle() = 0;
    QO_UIA_METHOD get_ToggleState (ToggleState* pRetVal) = 0;
};

MIDL_INTERFACE ("6829ddc4-4f91-4ffa-b86f-bd3e2987cb4c") ITransformProvider : public IUnknown
{
    QO_UIA_METHOD Move (double x, double y) = 0;
    QO_UIA_METHOD Resize (double width, double height) = 0;
    QO_UIA_METHOD Rotate (double degrees) = 0;
    QO_UIA_METHOD get_CanMove (BOOL* pRetVal) = 0;
    QO_UIA_METHOD get_CanResize (BOOL* pRetVal) = 0;
    QO_UIA_METHOD get_CanRotate (BOOL* pRetVal) = 0;
};

// The string given to SetValue stays the caller's, while the BSTR from get_Value passes to the
// caller, who frees it with SysFreeString. get_IsReadOnly has the same signature as in
// IRangeValueProvider, so in a class deriving from both, one override serves both.
MIDL_INTERFACE ("c7935180-6fb3-4201-b174-7df73adbf64a") IValueProvider : public IUnknown
{
    QO_UIA_METHOD SetValue (LPCWSTR val) = 0;
    QO_UIA_METHOD get_Value (BSTR* pRetVal) = 0;
    QO_UIA_METHOD get_IsReadOnly (BOOL* pRetVal) = 0;
};

MIDL_INTERFACE ("987df77b-db06-4d77-8f8a-86a9c3bb90b9") IWindowProvider : public IUnknown
{
    QO_UIA_METHOD SetVisualState (WindowVisualState state) = 0;
    QO_UIA_METHOD Close() = 0;
    QO_UIA_METHOD WaitForInputIdle (int milliseconds, BOOL* pRetVal) = 0;
    QO_UIA_METHOD get_CanMaximize (BOOL* pRetVal) = 0;
    QO_UIA_METHOD get_CanMinimize (BOOL* pRetVal) = 0;
    QO_UIA_METHOD get_IsModal (BOOL* pRetVal) = 0;
    QO_UIA_METHOD get_WindowVisualState (WindowVisualState* pRetVal) = 0;
    QO_UIA_METHOD get_WindowInteractionState (WindowInteractionState* pRetVal) = 0;
    QO_UIA_METHOD get_IsTopmost (BOOL* pRetVal) = 0;
};

// Positions and view sizes are percentages: a view 200 high over content 800 high has a vertical
// view size of 25. Scroll takes both axes at once, so a purely vertical step passes
// ScrollAmount_NoAmount for the horizontal one.
MIDL_INTERFACE ("b38b8077-1fc3-42a5-8cae-d40c2215055a") IScrollProvider : public IUnknown
{
    QO_UIA_METHOD Scroll (ScrollAmount horizontalAmount, ScrollAmount verticalAmount) = 0;
    QO_UIA_METHOD SetScrollPercent (double horizontalPercent, double verticalPercent) = 0;
    QO_UIA_METHOD get_HorizontalScrollPercent (double* pRetVal) = 0;
    QO_UIA_METHOD get_VerticalScrollPercent (double* pRetVal) = 0;
    QO_UIA_METHOD get_HorizontalViewSize (double* pRetVal) = 0;
    QO_UIA_METHOD get_VerticalViewSize (double* pRetVal) = 0;
    QO_UIA_METHOD get_HorizontallyScrollable (BOOL* pRetVal) = 0;
    QO_UIA_METHOD get_VerticallyScrollable (BOOL* pRetVal) = 0;
};

// Implemented by the item rather than its container, and without the alignToTop choice that
// ITextRangeProvider::ScrollIntoView has.
MIDL_INTERFACE ("2360c714-4bf1-4b26-ba65-9b21316127eb") IScrollItemProvider : public IUnknown
{
    QO_UIA_METHOD ScrollIntoView() = 0;
};

#undef QO_UIA_METHOD

// Ties each interface to its id so that __uuidof works with GCC. An entry is the string above cut
// into one 32-bit part, two 16-bit parts and eight bytes: the tail b8d9-79787bb460b8 becomes 0xb8,
// 0xd9, 0x79 and so on. The two must agree; a wrong digit still compiles, but QueryInterface then
// compares against another id. A new interface needs its own line here.
__CRT_UUID_DECL (IRawElementProviderHwndOverride, 0x1d5df27c, 0x8947, 0x4425, 0xb8, 0xd9, 0x79, 0x78, 0x7b, 0xb4, 0x60, 0xb8)
__CRT_UUID_DECL (IExpandCollapseProvider,         0xd847d3a5, 0xcab0, 0x4a98, 0x8c, 0x32, 0xec, 0xb4, 0x5c, 0x59, 0xad, 0x24)
__CRT_UUID_DECL (IGridItemProvider,               0xd02541f1, 0xfb81, 0x4d64, 0xae, 0x32, 0xf5, 0x20, 0xf8, 0xa6, 0xdb, 0xd1)
__CRT_UUID_DECL (IGridProvider,                   0xb17d6187, 0x0907, 0x464b, 0xa1, 0x68, 0x0e, 0xf1, 0x7a, 0x15, 0x72, 0xb1)
__CRT_UUID_DECL (ITableItemProvider,              0xb9734fa6, 0x771f, 0x4d78, 0x9c, 0x90, 0x25, 0x17, 0x99, 0x93, 0x49, 0xcd)
__CRT_UUID_DECL (ITableProvider,                  0x9c860395, 0x97b3, 0x490a, 0xb5, 0x2a, 0x85, 0x8c, 0xc2, 0x2a, 0xf1, 0x66)
__CRT_UUID_DECL (IInvokeProvider,                 0x54fcb24b, 0xe18e, 0x47a2, 0xb4, 0xd3, 0xec, 0xcb, 0xe7, 0x75, 0x99, 0xa2)
__CRT_UUID_DECL (IRangeValueProvider,             0x36dc7aef, 0x33e6, 0x4691, 0xaf, 0xe1, 0x2b, 0xe7, 0x27, 0x4b, 0x3d, 0x33)
__CRT_UUID_DECL (ISelectionProvider,              0xfb8b03af, 0x3bdf, 0x48d4, 0xbd, 0x36, 0x1a, 0x65, 0x79, 0x3b, 0xe1, 0x68)
__CRT_UUID_DECL (ISelectionProvider2,             0x14f68475, 0xee1c, 0x44f6, 0xa8, 0x69, 0xd2, 0x39, 0x38, 0x1f, 0x0f, 0xe7)
__CRT_UUID_DECL (ISelectionItemProvider,          0x2acad808, 0xb2d4, 0x452d, 0xa4, 0x07, 0x91, 0xff, 0x1a, 0xd1, 0x67, 0xb2)
__CRT_UUID_DECL (ITextRangeProvider,              0x5347ad7b, 0xc355, 0x46f8, 0xaf, 0xf5, 0x90, 0x90, 0x33, 0x58, 0x2f, 0x63)
__CRT_UUID_DECL (ITextProvider,                   0x3589c92c, 0x63f3, 0x4367, 0x99, 0xbb, 0xad, 0xa6, 0x53, 0xb7, 0x7c, 0xf2)
__CRT_UUID_DECL (ITextProvider2,                  0x0dc5e6ed, 0x3e16, 0x4bf1, 0x8f, 0x9a, 0xa9, 0x79, 0x87, 0x8b, 0xc1, 0x95)
__CRT_UUID_DECL (IToggleProvider,                 0x56d00bd0, 0xc4f4, 0x433c, 0xa8, 0x36, 0x1a, 0x52, 0xa5, 0x7e, 0x08, 0x92)
__CRT_UUID_DECL (ITransformProvider,              0x6829ddc4, 0x4f91, 0x4ffa, 0xb8, 0x6f, 0xbd, 0x3e, 0x29, 0x87, 0xcb, 0x4c)
__CRT_UUID_DECL (IValueProvider,                  0xc7935180, 0x6fb3, 0x4201, 0xb1, 0x74, 0x7d, 0xf7, 0x3a, 0xdb, 0xf6, 0x4a)
__CRT_UUID_DECL (IWindowProvider,                 0x987df77b, 0xdb06, 0x4d77, 0x8f, 0x8a, 0x86, 0xa9, 0xc3, 0xbb, 0x90, 0xb9)
__CRT_UUID_DECL (IScrollProvider,                 0xb38b8077, 0x1fc3, 0x42a5, 0x8c, 0xae, 0xd4, 0x0c, 0x22, 0x15, 0x05, 0x5a)
__CRT_UUID_DECL (IScrollItemProvider,             0x2360c714, 0x4bf1, 0x4b26, 0xba, 0x65, 0x9b, 0x21, 0x31, 0x61, 0x27, 0xeb)

#endif
