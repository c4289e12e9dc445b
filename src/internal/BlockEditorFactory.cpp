/*
 * Holds the registered factory in one atomic pointer, which does not own it, so a factory must be
 * withdrawn before it is destroyed.
 */
#include "internal/BlockEditorFactory.h"

#include <atomic>

namespace vux
{

namespace
{
std::atomic<const BlockEditorFactory*> registeredBlockEditorFactory { nullptr };
} // namespace

const BlockEditorFactory* BlockEditorFactory::getRegistered() noexcept
{
    return registeredBlockEditorFactory.load();
}

void BlockEditorFactory::registerFactory (const BlockEditorFactory* factory) noexcept
{
    registeredBlockEditorFactory = factory;
}

} // namespace vux
