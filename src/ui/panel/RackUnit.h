#pragma once

#include "widgets/WidgetEditingSurface.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vux
{

class RackSpace;
class VuxRackWidget;
struct WidgetStyleInfo;

/** One panel of a rackspace's front panel: it owns its widgets and places them from their
    saved fractions of its size. Its height follows its size (sizes 10 to 13 are one to four
    units high); its width is the front panel's.

    In edit mode a click on the panel itself selects it; panel templates (".vxpanel" files,
    root `RACKUNIT`) load into it. Message thread.
*/
class RackUnit : public juce::Component,
                 public juce::DragAndDropTarget,
                 public WidgetPanelUnit
{
public:
    RackUnit (int size, int style);
    ~RackUnit() override;

    /** The width of a panel outside a front panel, and the height of one unit. */
    static constexpr int width = 1200;
    static constexpr int unitHeight = 180;

    int getUnitSize() const noexcept                { return size; }
    int getUnitStyle() const noexcept               { return style; }

    /** Styles 0 to 11; any other number is style 0. */
    void setUnitStyle (int newStyle);

    static constexpr int numStyles = 12;

    /** The height that the size gives. */
    static int heightForSize (int size) noexcept;

    /** Set while a palette entry is dragged over the panel. */
    bool isDragOver = false;

    /** The panel belongs to the global rackspace. */
    bool isGlobal = false;

    /** The look-and-feel draws the panel: frame, texture and outline. */
    void paint (juce::Graphics& g) override;

    /** Places every widget again from its saved fractions of the panel's new size. */
    void resized() override;

    /** Selects the panel while its front panel is edited. */
    void mouseDown (const juce::MouseEvent& e) override;

    /** Takes a widget: one with a saved place goes there, a new one to the panel's top left
        inside the margins, which then becomes its saved place. */
    VuxRackWidget& addWidget (std::unique_ptr<VuxRackWidget> widget);

    /** Deletes the widget when it is one of this panel's. */
    bool deleteWidget (VuxRackWidget* widget);

    /** The widgets in child order. */
    juce::Array<VuxRackWidget*> getWidgets() const;

    /** Puts every widget into or out of edit mode. */
    void setEditMode (bool shouldEdit);

    /** The `RACKUNIT` element with the widgets: as the show keeps them, or as a copy for
        templates and the clipboard (no ids, handles or bindings). */
    std::unique_ptr<juce::XmlElement> createXml (bool asCopy = false) const;

    /** Adds the widgets of the `WIDGET` children of an element (a template, the clipboard).
        Copies get ids of their own and keep only a handle that is free and well-formed;
        elements of unknown kinds are skipped. Returns the widgets added. */
    juce::Array<VuxRackWidget*> addCopiedWidgets (RackSpace& rackSpace, const juce::XmlElement& element);

    /** A copy of the panel, without ids, handles or bindings, as the clipboard carries it. */
    static std::unique_ptr<RackUnit> createCopyFromXml (RackSpace& rackSpace, const juce::XmlElement& element);

    /** The panel a `RACKUNIT` element describes, with its widgets. */
    static std::unique_ptr<RackUnit> createFromXml (RackSpace& rackSpace, const juce::XmlElement& element);

    /** Replaces size, style and widgets by those of a panel template file. A file that is
        missing, damaged, too large or not a panel gives its error and changes nothing. */
    juce::Result loadTemplate (RackSpace& rackSpace, const juce::File& file);

    /** Writes the panel with its widgets as a panel template. */
    juce::Result saveTemplate (const juce::File& file) const;

    /** The file extension of panel templates. */
    static constexpr const char* templateExtension = ".vxpanel";

    WidgetEditingSurface* getEditingSurface() const override;

    //==============================================================================
    // Palette entries dragged from the widget list.

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    /** Makes the widget of a palette entry with its top left at the point, or with the
        nine-drawbar flag and a drawbar entry the nine drawbars of an organ from left to
        right. The new widgets are edited and selected. */
    juce::Array<VuxRackWidget*> dropStyle (RackSpace& rackSpace, const WidgetStyleInfo& entry,
                                           juce::Point<int> position, bool nineDrawbars);

    /** The drawbar looks of an organ's nine drawbars, from left to right. */
    static constexpr int drawbarStyles[9] = { 11, 11, 12, 12, 10, 12, 10, 10, 12 };

private:
    void placeWidget (VuxRackWidget& widget);
    void readWidgets (RackSpace& rackSpace, const juce::XmlElement& element);
    void deleteAllWidgets();
    void placeDropped (VuxRackWidget& widget, juce::Point<int> position);

    int size, style;
    juce::OwnedArray<VuxRackWidget> widgets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackUnit)
};

} // namespace vux
