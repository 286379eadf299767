; code enemy_create arguments 0 locals arguments
    push.i.e 1
    conv.i.v
    pop.v.v $vx$ [-1]
    push.i.e 100
    conv.i.v
    pop.v.v $hp$ [-1]
; end
; code room_code arguments 0 locals arguments ids n __t e
    push.i.e 0
    conv.i.v
    pop.v.v $n$ [-7]
while_1:
    push.v $n$ [-7]
    push.i.e 100
    conv.i.v
    set.v.v [256]
    bf endwhile_2
    push.i.e 0
    conv.i.v
    push.i.e 0
    conv.i.v
    push.i.e 0
    conv.i.v
    call.i instance_create [3]
    push.v $n$ [-7]
    conv.v.i
    pop.v.v $ids[]$ [-7]
    push.v $n$ [-7]
    push.i.e 1
    conv.i.v
    add.v.v
    pop.v.v $n$ [-7]
    b while_1
endwhile_2:
    call.i get_timer [0]
    pop.v.v $__t$ [-7]
    push.i.e 0
    conv.i.v
    pop.v.v $n$ [-7]
while_3:
    push.v $n$ [-7]
    push.i 2000000
    conv.i.v
    set.v.v [256]
    bf endwhile_4
    push.v $n$ [-7]
    push.i.e 100
    conv.i.v
    mod.v.v
    conv.v.i
    push.v $ids[]$ [-7]
    pop.v.v $e$ [-7]
    push.v $e$ [-7]
    conv.v.i
    push.v $.hp$
    push.i.e 1
    conv.i.v
    sub.v.v
    push.v $e$ [-7]
    conv.v.i
    pop.v.v $.hp$
    push.v $n$ [-7]
    push.i.e 1
    conv.i.v
    add.v.v
    pop.v.v $n$ [-7]
    b while_3
endwhile_4:
    call.i get_timer [0]
    push.v $__t$ [-7]
    sub.v.v
    pop.v.v $__t$ [-7]
    push.s "@ "
    conv.s.v
    push.v $__t$ [-7]
    call.i string [1]
    add.v.v
    push.s " "
    conv.s.v
    add.v.v
    push.v $hp$ [0]
    call.i string [1]
    add.v.v
    call.i show_debug_message [1]
    popz.v
; end
