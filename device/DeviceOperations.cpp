/*
 * Wires every part to one DeviceContext; members are built in declaration order, so m_ctx exists
 * before the parts that take it.
 */
#include "device/DeviceOperations.h"

CDeviceOperations::CDeviceOperations(const Setup& setup)
    : m_ctx(setup.transport, setup.link, setup.prompts, setup.view, setup.tick, setup.demoMode),
      m_transfer(m_ctx), m_flashFile(m_ctx, m_transfer), m_initial(m_ctx, m_registers, m_transfer),
      m_registers(m_ctx, m_initial.m_InitialParameters), m_userId(m_ctx, m_registers, m_transfer),
      m_comm(m_ctx, setup.setting, setup.extendedMode) {
    m_ctx.pause = setup.pause;
}
