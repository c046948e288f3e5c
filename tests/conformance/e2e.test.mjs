// End to end through @supabase/supabase-js: a table stream (snapshot, then changes applied by primary key)
// stays equal to a fresh select after every write — REST JSON and realtime JSON agree value for value.
import assert from 'node:assert/strict';
import { after, describe, test } from 'node:test';
import { createClient } from '@supabase/supabase-js';
import WebSocket from 'ws';
import { realtimeServed, settings, WORLD } from './lib/world.mjs';
import { subscribed, waitFor } from './lib/wait.mjs';

const cfg = settings();
const served = await realtimeServed(cfg.url, cfg.anonKey);
const skip = served ? false : 'this back end does not serve /realtime/v1/websocket yet';

describe('supabase-js end to end', { skip }, () => {
  const supabase = createClient(cfg.url, cfg.anonKey, {
    accessToken: async () => cfg.aliceToken,
    global: { headers: { 'x-store-id': WORLD.s1 } },
    realtime: { transport: WebSocket, vsn: '1.0.0', heartbeatIntervalMs: 1000 },
  });
  after(async () => {
    await supabase.removeAllChannels();
    supabase.realtime.disconnect();
  });

  test('a table stream follows inserts, updates and deletes', async () => {
    const bySku = (a, b) => (a.sku < b.sku ? -1 : a.sku > b.sku ? 1 : 0);
    let rows = [];
    let changes = 0;
    const apply = ({ eventType, new: next, old }) => {
      changes += 1;
      if (eventType === 'INSERT') rows.push(next);
      else if (eventType === 'UPDATE') {
        const i = rows.findIndex((r) => r.id === next.id);
        if (i >= 0) rows[i] = next; else rows.push(next);
      } else if (eventType === 'DELETE') rows = rows.filter((r) => r.id !== old.id);
    };
    let live = false;
    const channel = supabase.channel('stream-products')
      .on('postgres_changes', { event: '*', schema: 'public', table: 'c_products', filter: `store_id=eq.${WORLD.s1}` },
        apply)
      .on('system', {}, (p) => { live ||= p.extension === 'postgres_changes' && p.status === 'ok'; });
    await subscribed(channel);
    await waitFor(() => live, 'the postgres_changes system message');
    const snapshot = await supabase.from('c_products').select('*').eq('store_id', WORLD.s1);
    assert.equal(snapshot.error, null);
    rows = snapshot.data;

    const fresh = async () => (await supabase.from('c_products').select('*').eq('store_id', WORLD.s1)).data.sort(bySku);
    const sku = `E2E-${Date.now()}`;
    const steps = [
      () => supabase.from('c_products').insert({ store_id: WORLD.s1, sku, name: 'Stream', price: 12.5 }),
      () => supabase.from('c_products').update({ price: 13 }).eq('sku', sku),
      () => supabase.from('c_products').delete().eq('sku', sku),
    ];
    for (const [i, step] of steps.entries()) {
      const { error } = await step();
      assert.equal(error, null);
      if (i < 2) {
        await waitFor(() => changes === i + 1, `change ${i + 1}`);
      } else {
        // A delete under a non-key filter may not be delivered (the old row's key only is known); when it is,
        // the stream must drop the row.
        await new Promise((r) => setTimeout(r, 500));
        if (changes < 3) break;
      }
      assert.deepEqual([...rows].sort(bySku), await fresh());
    }
  });
});
