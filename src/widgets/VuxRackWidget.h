#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace vux
{

class RackSpace;

/** A front-panel widget of a rackspace, as far as variations need one.

    Stand-in until the front-panel widgets are built: a value from 0 to 1, the program-wide
    id, the id its element carried when loading had to give it a new one, and the three
    flags that decide how variations treat it. Its rackspace's panel owns it
    (RackSpace::addPanelWidget); when destroyed it takes itself out of every variation.
*/
class VuxRackWidget
{
public:
    explicit VuxRackWidget (RackSpace& owner);
    ~VuxRackWidget();

    RackSpace& getOwner() const noexcept         { return owner; }
    int getId() const noexcept                   { return id; }
    int getSavedId() const noexcept              { return savedId; }
    void setSavedId (int idInFile) noexcept      { savedId = idInFile; }

    float getValue() const noexcept              { return value; }

    /** Moves the widget (and, once bindings exist, its parameter) to a value. */
    void setWidgetValue (const juce::String& origin, float newValue);

    /** Told every value the widget is moved to. */
    std::function<void (float)> onValueChange;

    bool ignoresVariations = false;
    bool updateOnLoadVux = false;
    bool updateOnActivateRackspace = false;

    /** Set just before a variation writes a stored value into the widget. */
    bool recalledValue = false;

    /** Takes the id its element carried when no other widget has it; otherwise keeps its new
        id and remembers the element's as its saved id. */
    void takeIdFromFile (int idInFile);

    /** Stand-in for the panel's element: one `RACKUNIT` holding a `WIDGET` per widget with
        its id, value and variation flags. */
    static std::unique_ptr<juce::XmlElement> createPanelXml (const RackSpace& rackSpace);
    static void restorePanelFromXml (RackSpace& rackSpace, const juce::XmlElement& rackView);

    /** The widget that has this id now, or null. */
    static VuxRackWidget* getWidgetWithId (int widgetId);

    /** Every widget of the program in the order of their ids. */
    static juce::Array<VuxRackWidget*> getAllWidgets();

    /** Restarts the numbering; a new show's widgets count from 1 again. */
    static void resetIdCounter();

private:
    RackSpace& owner;
    int id = 0, savedId = 0;
    float value = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VuxRackWidget)
};

} // namespace vux
