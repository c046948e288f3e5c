// Realtime (Phoenix channels, vsn 1.0.0) through @supabase/realtime-js: postgres_changes with a store filter,
// broadcast with self and ack, heartbeats, leaving.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { PostgrestClient } from '@supabase/postgrest-js';
import { RealtimeClient } from '@supabase/realtime-js';
import WebSocket from 'ws';
import { realtimeServed, settings, WORLD } from './lib/world.mjs';
import { subscribed, waitFor } from './lib/wait.mjs';

const cfg = settings();
const served = await realtimeServed(cfg.url, cfg.anonKey);
const skip = served ? false : 'this back end does not serve /realtime/v1/websocket yet';

const rest = (token) => new PostgrestClient(`${cfg.url}/rest/v1`, {
  headers: { apikey: cfg.anonKey, Authorization: `Bearer ${token}` }, retry: false,
});

describe('realtime', { skip }, () => {
  let rt;
  const heartbeats = [];
  before(async () => {
    rt = new RealtimeClient(`${cfg.url.replace(/^http/, 'ws')}/realtime/v1`, {
      params: { apikey: cfg.anonKey }, transport: WebSocket, vsn: '1.0.0', heartbeatIntervalMs: 500,
    });
    rt.onHeartbeat((status) => heartbeats.push(status));
    await rt.setAuth(cfg.aliceToken);
  });
  after(async () => {
    if (rt) {
      await rt.removeAllChannels();
      rt.disconnect();
    }
  });

  test('postgres_changes of one store: insert, update, delete', async () => {
    const changes = [];
    const systems = [];
    const channel = rt.channel('orders-s1')
      .on('postgres_changes', { event: '*', schema: 'public', table: 'c_orders', filter: `store_id=eq.${WORLD.s1}` },
        (p) => changes.push(p))
      .on('system', {}, (p) => systems.push(p));
    await subscribed(channel);
    await waitFor(() => systems.some((s) => s.extension === 'postgres_changes' && s.status === 'ok'),
      'the postgres_changes system message');

    const alice = rest(cfg.aliceToken);
    const created = await alice.from('c_orders').insert({ store_id: WORLD.s1, code: 'RT-1', total: 7 }).select().single();
    assert.equal(created.error, null);
    const id = created.data.id;
    await rest(cfg.bobToken).from('c_orders').insert({ store_id: WORLD.s2, code: 'RT-OTHER' });
    await alice.from('c_orders').update({ status: 'paid', total: 8.5 }).eq('id', id);
    await alice.from('c_orders').delete().eq('id', id);

    await waitFor(() => changes.some((c) => c.eventType === 'UPDATE'), 'the update');
    const insert = changes.find((c) => c.eventType === 'INSERT');
    assert.ok(insert, 'an insert event');
    assert.equal(insert.schema, 'public');
    assert.equal(insert.table, 'c_orders');
    assert.equal(insert.errors, null);
    assert.match(insert.commit_timestamp, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    // REST and realtime render the row the same way.
    assert.deepEqual(insert.new, created.data);
    assert.deepEqual(insert.old, {});
    const update = changes.find((c) => c.eventType === 'UPDATE');
    assert.equal(update.new.status, 'paid');
    assert.equal(update.new.total, 8.5);
    assert.equal(changes.filter((c) => c.new?.code === 'RT-OTHER').length, 0, 'nothing of the other store');
    // A delete under a non-key filter only arrives when the old row is known beyond its key; when it does, the
    // old record holds the key only.
    for (const d of changes.filter((c) => c.eventType === 'DELETE')) assert.deepEqual(Object.keys(d.old), ['id']);

    assert.equal(await rt.removeChannel(channel), 'ok');
  });

  test('broadcast to self with ack; heartbeats answered', async () => {
    const got = [];
    const channel = rt.channel('room-1', { config: { broadcast: { self: true, ack: true } } })
      .on('broadcast', { event: 'ping' }, (m) => got.push(m));
    await subscribed(channel);
    assert.equal(await channel.send({ type: 'broadcast', event: 'ping', payload: { n: 1 } }), 'ok');
    await waitFor(() => got.length === 1, 'the echo');
    assert.deepEqual(got[0].payload, { n: 1 });
    await waitFor(() => heartbeats.includes('ok'), 'a heartbeat reply');
    assert.equal(await rt.removeChannel(channel), 'ok');
  });
});
